/*
 * Keeps one process-wide list of service loaders, unique by name and in registration order.
 */
#include "platform/content/service_loader.h"

#include <algorithm>

namespace platform {
namespace {

std::vector<ServiceLoader>& Loaders()
{
    // Built on the first call, so registering works even during static initialization.
    static std::vector<ServiceLoader> loaders;
    return loaders;
}

}  // namespace

void RegisterServiceLoader(ServiceLoader loader)
{
    std::vector<ServiceLoader>& loaders = Loaders();
    auto same = std::find_if(loaders.begin(), loaders.end(), [&](const ServiceLoader& l) { return l.name == loader.name; });
    // Replacing in place keeps the earlier loader's position in the order.
    if (same != loaders.end())
        *same = std::move(loader);
    else
        loaders.push_back(std::move(loader));
}

const std::vector<ServiceLoader>& ServiceLoaders() { return Loaders(); }

}  // namespace platform
