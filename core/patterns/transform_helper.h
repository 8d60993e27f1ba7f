#pragma once

namespace platform {
class Transform;
}

namespace Pelmora::Core::Utility {

class TransformHelper {
public:
    // Destroys the scene object of every direct child at the end of the frame. Throws
    // ArgumentMissingError("this") for a null transform.
    static void DestroyChildren(platform::Transform* transform);
};

}  // namespace Pelmora::Core::Utility
