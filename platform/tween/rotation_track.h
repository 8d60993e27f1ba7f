#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/ref.h"
#include "platform/scene/transform.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_track.h"

namespace platform::detail {

// A transform's world or local rotation, the way its RotateMode says.
class RotationTrack final : public TweenTrack {
public:
    RotationTrack(Transform& transform, bool local, RotateMode mode, glm::vec3 eulerEnd);
    RotationTrack(Transform& transform, bool local, glm::quat end);

    void Capture(bool relative) override;
    void Apply(float eased, int loop) override;

private:
    glm::quat Read() const;
    void Write(glm::quat rotation) const;

    Ref<Transform> _transform;
    bool _local;
    RotateMode _mode;
    bool _byQuaternion;
    glm::vec3 _eulerEnd{0.0f};
    glm::quat _quatEnd{1, 0, 0, 0};

    glm::quat _start{1, 0, 0, 0};
    glm::quat _end{1, 0, 0, 0};
    // Fast: the turn from start to end as an axis and an angle, repeated by incremental loops.
    glm::vec3 _axis{0, 1, 0};
    float _angle = 0.0f;
    // FastBeyond360 and the additive modes: Euler angles.
    glm::vec3 _eulerStart{0.0f};
    glm::vec3 _eulerChange{0.0f};
};

}  // namespace platform::detail
