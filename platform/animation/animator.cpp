#include "platform/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/animation/animation_library.h"
#include "platform/animation/animation_system.h"
#include "platform/base/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene_object.h"

namespace platform {
namespace {

const char* KindName(AnimatorParameterType t)
{
    switch (t) {
    case AnimatorParameterType::Bool: return "a bool";
    case AnimatorParameterType::Int: return "an int";
    case AnimatorParameterType::Float: return "a float";
    case AnimatorParameterType::Trigger: return "a trigger";
    }
    return "";
}

ChannelValue ReadChannel(const Transform& t, ClipProperty p)
{
    ChannelValue v;
    switch (p) {
    case ClipProperty::Position: v.vector = t.LocalPosition(); break;
    case ClipProperty::Rotation: v.rotation = t.LocalRotation(); break;
    case ClipProperty::Scale: v.vector = t.LocalScale(); break;
    }
    return v;
}

static_assert(sizeof(ChannelValue) == sizeof(glm::vec3) + sizeof(glm::quat), "rest poses are compared as bytes");

// One copy of each rest pose in use: a crowd made from one template shares it, so that the pose every
// animator of the crowd starts its frame from is read from the cache rather than from each one's own.
std::shared_ptr<const std::vector<ChannelValue>> SharedRestPose(std::vector<ChannelValue> rest)
{
    static std::mutex mutex;
    static std::vector<std::weak_ptr<const std::vector<ChannelValue>>> poses;
    const std::lock_guard lock(mutex);
    std::erase_if(poses, [](const auto& pose) { return pose.expired(); });
    // Compared bit for bit (a ChannelValue is floats without padding): a pose shared is the very pose read.
    for (const auto& weak : poses)
        if (auto pose = weak.lock(); pose && pose->size() == rest.size() &&
            (rest.empty() || std::memcmp(pose->data(), rest.data(), rest.size() * sizeof(ChannelValue)) == 0))
            return pose;
    auto pose = std::make_shared<const std::vector<ChannelValue>>(std::move(rest));
    poses.push_back(pose);
    return pose;
}

// The last pose sampled outside a fade on this thread, and what it was sampled from. A pose is a function of
// the controller, the state, its time and the rest pose alone, so an animator in step with the one advanced
// before it (a crowd spawned together, idle) finds its pose here already, and the buffer stays in the cache.
// It holds the controller and the rest pose, so neither can be freed and another made at its address meanwhile.
struct SampledPose {
    std::shared_ptr<const AnimatorController> controller;
    std::shared_ptr<const std::vector<ChannelValue>> rest;
    int state = -1;
    float time = 0.0f;
    std::vector<ChannelValue> pose;  // its rotations as StoredRotation makes them
};

}  // namespace

Animator::Animator(const Animator& other)
    : Behaviour(other), Controller(other.Controller), Speed(other.Speed), StartState(other.StartState)
{
    // The copy takes the controller when it is first used, once it is on its object.
    _explicitController = other._explicitController;
    _codeController = other._codeController;
}

void Animator::Reflect(TypeBuilder<Animator>& t)
{
    t.Field("Controller", &Animator::Controller);
    t.Field("Speed", &Animator::Speed);
    t.Field("StartState", &Animator::StartState);
    t.Method("SetTrigger", static_cast<void (Animator::*)(const std::string&)>(&Animator::SetTrigger));
    t.Method("ResetTrigger", static_cast<void (Animator::*)(const std::string&)>(&Animator::ResetTrigger));
    t.Method("Play", &Animator::Play);
}

int Animator::StringToHash(std::string_view name) { return AnimatorParameterHash(name); }

void Animator::OnEnable()
{
    EnsureController();
    Runtime::Current().Service<AnimationSystem>().Add(*this);
}

void Animator::OnDisable()
{
    if (auto* system = Runtime::Current().FindService<AnimationSystem>())
        system->Remove(*this);
}

bool Animator::EnsureController()
{
    if (_explicitController) {
        if (_controller != _codeController)
            Switch(_codeController);
    } else if (!_loadTried || _loadedName != Controller) {
        _loadTried = true;
        _loadedName = Controller;
        // No name yet is no error: code that adds an animator names its controller right after.
        auto loaded = Controller.empty() ? nullptr : AnimationLibrary::Instance().Controller(Controller);
        if (loaded != _controller)
            Switch(std::move(loaded));
    }
    return _controller != nullptr;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller)
{
    _explicitController = controller != nullptr;
    _codeController = std::move(controller);
    _loadTried = false;
    if (_explicitController)
        Switch(_codeController);
    EnsureController();
}

const AnimatorController* Animator::GetController() const
{
    const_cast<Animator*>(this)->EnsureController();
    return _controller.get();
}

void Animator::Switch(std::shared_ptr<const AnimatorController> controller)
{
    // The parts go back to their rest pose first, so that the next controller binds to an unposed rig.
    if (_bound) {
        _pose = *_rest;
        ApplyPose(_pose);
    }
    _controller = std::move(controller);
    _bound = false;
    _targets.clear();
    _parts.clear();
    _rest.reset();
    _pose.clear();
    _warned.clear();
    _blending = false;
    _values.clear();
    _state = -1;
    _time = 0.0f;
    if (!_controller)
        return;
    for (const AnimatorParameter& p : _controller->parameters)
        _values.push_back(p.type == AnimatorParameterType::Trigger ? 0.0f : p.defaultValue);
    _state = _controller->defaultState;
    if (!StartState.empty()) {
        if (const int start = _controller->FindState(StartState); start >= 0)
            _state = start;
        else
            Log::Warning("Animator on '" + Owner().Name() + "' (" + _controller->name + "): no state '" + StartState
                + "' to start in");
    }
}

void Animator::Rebind()
{
    if (!EnsureController())
        return;
    _bound = false;
    Bind();
}

void Animator::Bind()
{
    const auto& channels = _controller->channels;
    _targets.assign(channels.size(), Ref<Transform>());
    std::vector<ChannelValue> rest(channels.size());
    for (std::size_t i = 0; i < channels.size(); ++i) {
        Transform* t = channels[i].path.empty() ? &GetTransform() : GetTransform().Find(channels[i].path);
        if (!t) {
            // Once per part, not once per property.
            bool told = false;
            for (std::size_t k = 0; k < i; ++k)
                told = told || channels[k].path == channels[i].path;
            if (!told)
                Log::Warning("Animator on '" + Owner().Name() + "' (" + _controller->name + "): no part '"
                    + channels[i].path + "' to animate");
            continue;
        }
        _targets[i] = t;
        rest[i] = ReadChannel(*t, channels[i].property);
    }
    _rest = SharedRestPose(std::move(rest));
    _pose = *_rest;
    _parts.clear();
    for (std::size_t i = 0; i < channels.size(); ++i) {
        Transform* t = _targets[i].Get();
        if (!t)
            continue;
        auto part = std::find_if(
            _parts.begin(), _parts.end(), [&](const PartChannels& p) { return p.target.Get() == t; });
        if (part == _parts.end())
            part = _parts.insert(_parts.end(), PartChannels{_targets[i]});
        // Of two channels on one property (a controller made in code may have them), the later one is what
        // writing them in turn would leave.
        const auto index = static_cast<std::int32_t>(i);
        switch (channels[i].property) {
        case ClipProperty::Position: part->position = index; break;
        case ClipProperty::Rotation: part->rotation = index; break;
        case ClipProperty::Scale: part->scale = index; break;
        }
    }
    _bound = true;
}

int Animator::Parameter(int id, AnimatorParameterType type, const char* use) const
{
    if (!const_cast<Animator*>(this)->EnsureController())
        return -1;
    const int index = _controller->FindParameter(id);
    const bool fits = index >= 0 && _controller->parameters[static_cast<std::size_t>(index)].type == type;
    if (!fits && std::find(_warned.begin(), _warned.end(), id) == _warned.end()) {
        _warned.push_back(id);
        std::string what = index < 0 ? "has no parameter with id " + std::to_string(id)
                                     : "'" + _controller->parameters[static_cast<std::size_t>(index)].name + "' is "
                + KindName(_controller->parameters[static_cast<std::size_t>(index)].type);
        Log::Warning("Animator on '" + Owner().Name() + "' (" + _controller->name + ") " + what + "; cannot "
            + use);
    }
    return fits ? index : -1;
}

void Animator::SetBool(int id, bool value)
{
    if (int i = Parameter(id, AnimatorParameterType::Bool, "set it as a bool"); i >= 0)
        Value(i) = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(int id) const
{
    const int i = Parameter(id, AnimatorParameterType::Bool, "read it as a bool");
    return i >= 0 && _values[static_cast<std::size_t>(i)] != 0.0f;
}

void Animator::SetInteger(int id, int value)
{
    if (int i = Parameter(id, AnimatorParameterType::Int, "set it as an int"); i >= 0)
        Value(i) = static_cast<float>(value);
}

int Animator::GetInteger(int id) const
{
    const int i = Parameter(id, AnimatorParameterType::Int, "read it as an int");
    return i >= 0 ? static_cast<int>(_values[static_cast<std::size_t>(i)]) : 0;
}

void Animator::SetFloat(int id, float value)
{
    if (int i = Parameter(id, AnimatorParameterType::Float, "set it as a float"); i >= 0)
        Value(i) = value;
}

float Animator::GetFloat(int id) const
{
    const int i = Parameter(id, AnimatorParameterType::Float, "read it as a float");
    return i >= 0 ? _values[static_cast<std::size_t>(i)] : 0.0f;
}

void Animator::SetTrigger(int id)
{
    if (int i = Parameter(id, AnimatorParameterType::Trigger, "set it as a trigger"); i >= 0)
        Value(i) = 1.0f;
}

void Animator::ResetTrigger(int id)
{
    if (int i = Parameter(id, AnimatorParameterType::Trigger, "reset it as a trigger"); i >= 0)
        Value(i) = 0.0f;
}

bool Animator::IsTriggerSet(int id) const
{
    const int i = Parameter(id, AnimatorParameterType::Trigger, "read it as a trigger");
    return i >= 0 && _values[static_cast<std::size_t>(i)] != 0.0f;
}

bool Animator::HasParameter(int id) const
{
    return const_cast<Animator*>(this)->EnsureController() && _controller->FindParameter(id) >= 0;
}

const std::string& Animator::GetCurrentStateName() const
{
    static const std::string none;
    if (!const_cast<Animator*>(this)->EnsureController() || _state < 0)
        return none;
    return _controller->states[static_cast<std::size_t>(_state)].name;
}

bool Animator::IsInState(std::string_view stateName) const { return GetCurrentStateName() == stateName; }

float Animator::GetCurrentStateNormalizedTime() const
{
    return _controller && _state >= 0 ? NormalizedTime(_state, _time) : 0.0f;
}

void Animator::Play(const std::string& stateName)
{
    if (!EnsureController())
        return;
    const int state = _controller->FindState(stateName);
    if (state < 0) {
        Log::Warning("Animator on '" + Owner().Name() + "' (" + _controller->name + "): no state '" + stateName + "' to play");
        return;
    }
    _state = state;
    _time = 0.0f;
    _blending = false;
}

float Animator::NormalizedTime(int state, float time) const
{
    return time / _controller->states[static_cast<std::size_t>(state)].Length();
}

bool Animator::ExitReached(const AnimatorTransition& t, float before, float after) const
{
    if (!_controller->states[static_cast<std::size_t>(_state)].loop)
        return after >= t.exitTime;
    // Some exitTime + k (k = 0, 1, 2 ...) lies in (before, after].
    return after >= t.exitTime && std::floor(after - t.exitTime) > std::floor(before - t.exitTime);
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const
{
    for (const AnimatorCondition& c : t.conditions) {
        const float v = _values[static_cast<std::size_t>(c.parameter)];
        bool holds = false;
        switch (c.mode) {
        case ConditionMode::True:
        case ConditionMode::Trigger: holds = v != 0.0f; break;
        case ConditionMode::False: holds = v == 0.0f; break;
        case ConditionMode::Greater: holds = v > c.threshold; break;
        case ConditionMode::Less: holds = v < c.threshold; break;
        case ConditionMode::Equals: holds = v == c.threshold; break;
        case ConditionMode::NotEquals: holds = v != c.threshold; break;
        }
        if (!holds)
            return false;
    }
    return true;
}

void Animator::Fire(const AnimatorTransition& t)
{
    for (const AnimatorCondition& c : t.conditions)
        if (c.mode == ConditionMode::Trigger)
            Value(c.parameter) = 0.0f;
    if (t.duration > 0.0f) {
        if (_blending) {
            // Interrupted mid-fade: fade on from what is on screen now.
            _from = _pose;
            _fromState = -1;
        } else {
            _fromState = _state;
            _fromTime = _time;
        }
        _blending = true;
        _blendElapsed = 0.0f;
        _blendDuration = t.duration;
    } else {
        _blending = false;
    }
    _state = t.to;
    _time = 0.0f;
}

void Animator::TryTransitions(float before, float after)
{
    auto consider = [&](int index) {
        const AnimatorTransition& t = _controller->transitions[static_cast<std::size_t>(index)];
        if (t.from == AnimatorController::ANY_STATE && t.to == _state && !t.canTransitionToSelf)
            return false;
        if (t.hasExitTime && !ExitReached(t, before, after))
            return false;
        if (!ConditionsHold(t))
            return false;
        Fire(t);
        return true;
    };
    for (int index : _controller->anyStateTransitions)
        if (consider(index))
            return;
    for (int index : _controller->states[static_cast<std::size_t>(_state)].transitions)
        if (consider(index))
            return;
}

void Animator::Advance(float dt)
{
    if (!EnsureController() || _state < 0)
        return;
    if (!_bound)
        Bind();
    const float step = dt * Speed;
    const auto& states = _controller->states;
    const float before = NormalizedTime(_state, _time);
    _time += step * states[static_cast<std::size_t>(_state)].speed;
    const float after = NormalizedTime(_state, _time);
    if (_blending) {
        if (_fromState >= 0)
            _fromTime += step * states[static_cast<std::size_t>(_fromState)].speed;
        _blendElapsed += std::abs(step);
        if (_blendElapsed >= _blendDuration)
            _blending = false;
    }
    TryTransitions(before, after);
    WritePose();
}

namespace {

// Asks for the cache lines of `size` bytes at `at`, for writing when `write`.
void PrefetchRange(const void* at, std::size_t size, bool write)
{
    const char* p = static_cast<const char*>(at);
    for (std::size_t offset = 0; offset < size; offset += 64) {
        if (write)
            __builtin_prefetch(p + offset, 1);
        else
            __builtin_prefetch(p + offset, 0);
    }
}

}  // namespace

void Animator::Prefetch(int stage) const
{
    if (!_bound)
        return;
    switch (stage) {
    case 0:
        // The rest pose is left out: a crowd shares one, which the animator before has just read.
        PrefetchRange(_parts.data(), _parts.size() * sizeof(PartChannels), false);
        PrefetchRange(_values.data(), _values.size() * sizeof(float), false);
        if (_blending) {
            PrefetchRange(_to.data(), _to.size() * sizeof(ChannelValue), true);
            PrefetchRange(_pose.data(), _pose.size() * sizeof(ChannelValue), true);
        }
        break;
    case 1: {
        const auto& slots = detail::ObjectSlots();
        for (const PartChannels& part : _parts)
            if (const std::uint32_t index = part.target.Id().index; index < slots.size())
                __builtin_prefetch(&slots[index], 0);
        break;
    }
    default:
        for (const PartChannels& part : _parts)
            if (const Transform* t = part.target.Get())
                t->PrefetchLocalPose();
        break;
    }
}

void Animator::SampleState(int state, float time, std::vector<ChannelValue>& out) const
{
    const std::vector<ChannelValue>& rest = *_rest;
    out = rest;
    const AnimatorState& s = _controller->states[static_cast<std::size_t>(state)];
    if (!s.clip)
        return;
    const float length = s.clip->length;
    float t = 0.0f;
    if (length > 0.0f) {
        if (s.loop) {
            t = std::fmod(time, length);
            if (t < 0.0f)
                t += length;
        } else {
            t = std::clamp(time, 0.0f, length);
        }
    }
    const AnimationClip& clip = *s.clip;
    if (!clip.sharedKeyTimes.empty()) {
        // Every track is keyed at the same times: the keys around `t` are found once.
        SampleSharedKeys(clip, t, s.trackChannels, rest, out);
        return;
    }
    for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
        const auto channel = static_cast<std::size_t>(s.trackChannels[i]);
        out[channel] = SampleTrack(clip, clip.tracks[i], t, rest[channel]);
    }
}

void Animator::WritePose()
{
    if (!_bound)
        return;
    if (!_blending) {
        // Nothing will fade from this pose (a fade that starts now fades from the state's clip), so it goes
        // into the buffer every animator shares rather than into this one's own.
        thread_local SampledPose sampled;
        if (sampled.controller != _controller || sampled.rest != _rest || sampled.state != _state ||
            sampled.time != _time) {
            SampleState(_state, _time, sampled.pose);
            // Its rotations are kept as they will be stored, so that the animators sharing it do not each
            // normalise them again.
            const auto& channels = _controller->channels;
            for (std::size_t i = 0; i < channels.size(); ++i)
                if (channels[i].property == ClipProperty::Rotation)
                    sampled.pose[i].rotation = StoredRotation(sampled.pose[i].rotation);
            sampled.controller = _controller;
            sampled.rest = _rest;
            sampled.state = _state;
            sampled.time = _time;
        }
        ApplyPose(sampled.pose, true);
        return;
    }
    SampleState(_state, _time, _to);
    if (_fromState >= 0)
        SampleState(_fromState, _fromTime, _from);
    const float w = std::clamp(_blendElapsed / _blendDuration, 0.0f, 1.0f);
    _pose.resize(_to.size());
    for (std::size_t i = 0; i < _to.size(); ++i) {
        _pose[i].vector = glm::mix(_from[i].vector, _to[i].vector, w);
        _pose[i].rotation = glm::slerp(_from[i].rotation, _to[i].rotation, w);
    }
    ApplyPose(_pose);
}

glm::quat Animator::StoredRotation(const glm::quat& rotation)
{
    // A pose's rotation has always been set normalised and then normalised again on its way in, and normalising
    // a unit quaternion can move its last bits: what is compared with a part is what would be stored, so that an
    // unchanged rotation is seen as one.
    return glm::normalize(glm::normalize(rotation));
}

void Animator::ApplyPose(const std::vector<ChannelValue>& pose, bool rotationsStored)
{
    for (const PartChannels& part : _parts) {
        Transform* t = part.target.Get();
        if (!t)
            continue;
        // Unchanged values are not written, so a still pose does not mark the hierarchy moved every frame.
        const glm::vec3* position = nullptr;
        const glm::quat* rotation = nullptr;
        const glm::vec3* scale = nullptr;
        if (part.position != PartChannels::NONE)
            if (const glm::vec3& v = pose[static_cast<std::size_t>(part.position)].vector; t->LocalPosition() != v)
                position = &v;
        glm::quat q;
        if (part.rotation != PartChannels::NONE) {
            const glm::quat& r = pose[static_cast<std::size_t>(part.rotation)].rotation;
            q = rotationsStored ? r : StoredRotation(r);
            if (t->LocalRotation() != q)
                rotation = &q;
        }
        if (part.scale != PartChannels::NONE)
            if (const glm::vec3& v = pose[static_cast<std::size_t>(part.scale)].vector; t->LocalScale() != v)
                scale = &v;
        if (position || rotation || scale)
            t->SetLocalPose(position, rotation, scale);
    }
}

}  // namespace platform
