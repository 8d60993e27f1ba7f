/*
 * Turns a transform from its rotation at capture towards an end given as Euler angles or a
 * quaternion. Capture reads the start and works out the change once; Apply then computes each pose
 * from those stored values, not from the current rotation, so errors don't build up between
 * frames. Capture must therefore run before Apply.
 */
#include "platform/tween/rotation_track.h"

#include <cmath>

namespace platform::detail {
namespace {

// Angles grow without bound in a forever incremental tween; they are folded into one turn in double precision
// so that the thousandth loop turns as smoothly as the first.
glm::vec3 Fold(glm::vec3 start, glm::vec3 change, double times)
{
    glm::vec3 out;
    // With start 10, change 90 and times 4.5, the sum 415 becomes 55. fmod keeps the sign, so -415
    // becomes -55, the same direction.
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<float>(std::fmod(static_cast<double>(start[i]) + change[i] * times, 360.0));
    return out;
}

}  // namespace

RotationTrack::RotationTrack(Transform& transform, bool local, RotateMode mode, glm::vec3 eulerEnd)
    : _transform(transform), _local(local), _mode(mode), _byQuaternion(false), _eulerEnd(eulerEnd)
{
}

// A quaternion can't hold more than one turn, so this form is tied to Fast.
RotationTrack::RotationTrack(Transform& transform, bool local, glm::quat end)
    : _transform(transform), _local(local), _mode(RotateMode::Fast), _byQuaternion(true), _quatEnd(end)
{
}

glm::quat RotationTrack::Read() const { return _local ? _transform->LocalRotation() : _transform->Rotation(); }

void RotationTrack::Write(glm::quat rotation) const
{
    if (_local)
        _transform->SetLocalRotation(rotation);
    else
        _transform->SetRotation(rotation);
}

void RotationTrack::Capture(bool relative)
{
    _start = Read();
    _eulerStart = Transform::QuatToEuler(_start);
    switch (_mode) {
    case RotateMode::Fast: {
        if (_byQuaternion)
            _end = relative ? _start * _quatEnd : _quatEnd;
        else
            _end = Transform::EulerToQuat(relative ? _eulerStart + _eulerEnd : _eulerEnd);
        // Applied on the left of the start, this turn gives the end; Apply multiplies on the same
        // side.
        glm::quat delta = glm::normalize(_end * glm::inverse(_start));
        // q and -q are the same rotation, but a negative w describes the long way round. Flipping
        // it turns 270 degrees into 90 the other way, matching the slerp.
        if (delta.w < 0.0f)
            delta = -delta;
        _angle = glm::angle(delta);
        // With almost no turn the axis can't be computed reliably, so a fixed one is used.
        _axis = _angle > 1e-6f ? glm::axis(delta) : glm::vec3(0, 1, 0);
        break;
    }
    case RotateMode::FastBeyond360:
        // A plain difference of angles, not the shortest arc: 0 to 720 makes two full turns.
        _eulerChange = relative ? _eulerEnd : _eulerEnd - _eulerStart;
        break;
    case RotateMode::WorldAxisAdd:
    case RotateMode::LocalAxisAdd:
        // These modes add to the start by nature, so `relative` makes no difference.
        _eulerChange = _eulerEnd;
        break;
    }
}

void RotationTrack::Apply(float eased, int loop)
{
    switch (_mode) {
    case RotateMode::Fast: {
        // glm's slerp takes the shorter arc, which is what Fast means.
        glm::quat q = glm::slerp(_start, _end, eased);
        // Earlier loops are added as whole turns of _angle: at loop 2 with 90 degrees, 180 is put
        // before the slerp's result.
        if (loop != 0)
            q = glm::angleAxis(static_cast<float>(std::fmod(static_cast<double>(_angle) * loop, 2.0 * M_PI)), _axis) * q;
        Write(q);
        break;
    }
    case RotateMode::FastBeyond360:
        Write(Transform::EulerToQuat(Fold(_eulerStart, _eulerChange, static_cast<double>(loop) + eased)));
        break;
    case RotateMode::LocalAxisAdd:
        // On the right of the start, the turn is about the object's own axes; WorldAxisAdd puts it
        // on the left, for the axes of the surrounding space.
        Write(_start * Transform::EulerToQuat(Fold({}, _eulerChange, static_cast<double>(loop) + eased)));
        break;
    case RotateMode::WorldAxisAdd:
        Write(Transform::EulerToQuat(Fold({}, _eulerChange, static_cast<double>(loop) + eased)) * _start);
        break;
    }
}

}  // namespace platform::detail
