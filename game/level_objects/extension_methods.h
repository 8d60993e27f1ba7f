#pragma once

#include <glm/vec3.hpp>

namespace platform {
class Image;
class Text;
class Transform;
}  // namespace platform

namespace Rolvand::Scripts::Others {

// Small operations several classes share.
struct ExtensionMethods {
    // Sets the local scale so that the world scale becomes `globalScale` under the present parents: a child
    // keeps its own size while the object it rides on grows.
    static void SetGlobalScale(platform::Transform& transform, glm::vec3 globalScale);
    // Keeps the colour and replaces its opacity.
    static void SetAlpha(platform::Image& image, float alpha);
    static void SetAlpha(platform::Text& text, float alpha);
};

}  // namespace Rolvand::Scripts::Others
