#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/content/content_error.h"
#include "platform/content/project_settings.h"

namespace platform {

// What a service takes from the content folder for itself: project settings it applies, files of its own it
// checks. The content database knows no service; a service registers its loader when it registers its types
// (RegisterPhysicsTypes: the layer collision matrix; RegisterAnimationTypes: the animator files), and the
// database calls the loaders in the order they were registered.
struct ServiceLoader {
    std::string name;
    // When a database is installed into a world: takes the project's settings into the service.
    std::function<void(const ProjectSettings& project)> install;
    // For the whole content check: reads every file the service keeps under the content folder `directory`,
    // adding one error for each fault.
    std::function<void(const std::string& directory, ContentErrors& errors)> check;
};

// A loader of a name already registered replaces the earlier one.
void RegisterServiceLoader(ServiceLoader loader);
const std::vector<ServiceLoader>& ServiceLoaders();

}  // namespace platform
