#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animator_controller.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {

// Plays the state machine of a controller file (content/animators/<Controller>.json) on the transforms under
// its object, driven by bool, int, float and trigger parameters.
//
// Requirements:
// - Once a frame, at FrameStage::Animation (through the AnimationSystem): the current state's clock moves on
//   by the frame's game time times Speed times the state's speed; then the first transition that may fire
//   does (the ones from any state first, then the current state's own, each list in authored order); then
//   the pose is written. At most one transition fires in a frame.
// - A transition fires when all its conditions hold and, if it has an exit time, the current state has
//   reached it (a looping state reaches it once per pass, at that fraction of the pass). The triggers its
//   conditions test are consumed when it fires; any other trigger stays set until used or reset.
// - From the moment a transition fires, the current state is the one it leads to; the crossfade from the
//   old pose is only what is drawn.
// - A controller that cannot be loaded has been logged with the file and the JSON path; the animator then
//   stays idle and setters on it do nothing; so does an animator whose Controller is empty. A parameter the controller does not have, or of another kind,
//   is logged once per animator and ignored.
// - Parameters and state survive disabling and enabling; a copy (Instantiate) starts afresh from the default
//   state with default parameters.
class Animator final : public Behaviour {
public:
    std::string Controller;  // authored: the controller's file name under content/animators/, without .json
    float Speed = 1.0f;      // authored: playback speed of every state and of crossfades
    std::string StartState;  // authored: the state to begin in; empty for the controller's default

    Animator() = default;
    Animator(const Animator& other);

    static void Reflect(TypeBuilder<Animator>& t);
    // The id of a parameter name; compute it once and keep it.
    static int StringToHash(std::string_view name);

    void SetBool(int id, bool value);
    void SetBool(const std::string& name, bool value) { SetBool(StringToHash(name), value); }
    bool GetBool(int id) const;
    bool GetBool(const std::string& name) const { return GetBool(StringToHash(name)); }
    void SetInteger(int id, int value);
    void SetInteger(const std::string& name, int value) { SetInteger(StringToHash(name), value); }
    int GetInteger(int id) const;
    int GetInteger(const std::string& name) const { return GetInteger(StringToHash(name)); }
    void SetFloat(int id, float value);
    void SetFloat(const std::string& name, float value) { SetFloat(StringToHash(name), value); }
    float GetFloat(int id) const;
    float GetFloat(const std::string& name) const { return GetFloat(StringToHash(name)); }
    void SetTrigger(int id);
    void SetTrigger(const std::string& name) { SetTrigger(StringToHash(name)); }
    void ResetTrigger(int id);
    void ResetTrigger(const std::string& name) { ResetTrigger(StringToHash(name)); }
    // Whether a trigger is set and not yet consumed.
    bool IsTriggerSet(int id) const;
    bool HasParameter(int id) const;

    // The current state of the (only) layer; empty while there is no controller.
    const std::string& GetCurrentStateName() const;
    bool IsInState(std::string_view stateName) const;
    bool IsInTransition() const { return _blending; }
    // Passes through the current state so far: 0.5 halfway through the first, 1.5 halfway through the second.
    float GetCurrentStateNormalizedTime() const;
    // Jumps to a state from its start, without a crossfade. An unknown name is logged and ignored.
    void Play(const std::string& stateName);

    // A controller made in code, instead of the file that Controller names.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    // Null while no controller could be loaded.
    const AnimatorController* GetController() const;
    // Finds the animated transforms again and takes their present pose as the rest pose.
    void Rebind();

    // Moves the state machine on by `dt` seconds of game time and writes the pose. The AnimationSystem calls
    // it once a frame.
    void Advance(float dt);
    // Hints to the processor that Advance will soon touch this animator's pose and parts, so that the memory
    // of one animator is fetched while others are being advanced; it changes nothing. Each stage reads what
    // the one before asked for: 0 asks for the animator's own lists, 1 for the handles of the parts they
    // name, 2 for the parts themselves.
    static constexpr int PREFETCH_STAGES = 3;
    void Prefetch(int stage) const;

private:
    void OnEnable() override;
    void OnDisable() override;

    bool EnsureController();
    // Takes another controller (or none): the rig goes back to rest, parameters and state start afresh.
    void Switch(std::shared_ptr<const AnimatorController> controller);
    void Bind();
    int Parameter(int id, AnimatorParameterType type, const char* use) const;
    float& Value(int index) { return _values[static_cast<std::size_t>(index)]; }
    float NormalizedTime(int state, float time) const;
    bool ExitReached(const AnimatorTransition& t, float before, float after) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    void Fire(const AnimatorTransition& t);
    void TryTransitions(float before, float after);
    void SampleState(int state, float time, std::vector<ChannelValue>& out) const;
    void WritePose();
    // Writes `pose` to the parts; `rotationsStored`: its rotations are already as StoredRotation makes them.
    void ApplyPose(const std::vector<ChannelValue>& pose, bool rotationsStored = false);
    static glm::quat StoredRotation(const glm::quat& rotation);

    std::shared_ptr<const AnimatorController> _controller;
    std::shared_ptr<const AnimatorController> _codeController;  // given by SetController
    bool _explicitController = false;
    bool _loadTried = false;
    std::string _loadedName;

    std::vector<float> _values;  // per parameter; bools and triggers as 0 or 1
    int _state = -1;
    float _time = 0.0f;  // seconds into the current state, at its own speed

    bool _blending = false;
    int _fromState = -1;  // the state faded from, or -1 when fading from the frozen pose in _from
    float _fromTime = 0.0f;
    float _blendElapsed = 0.0f;
    float _blendDuration = 0.0f;

    bool _bound = false;
    std::vector<Ref<Transform>> _targets;  // per channel of the controller; absent when the path is not there
    // The channels grouped by the part they move, parts in the order the rig first names them: a pose is
    // written one part at a time, each part looked up once and marked moved once.
    struct PartChannels {
        static constexpr std::int32_t NONE = -1;
        Ref<Transform> target;
        // The channels that set its local position, rotation and scale, or NONE.
        std::int32_t position = NONE;
        std::int32_t rotation = NONE;
        std::int32_t scale = NONE;
    };
    std::vector<PartChannels> _parts;
    std::shared_ptr<const std::vector<ChannelValue>> _rest;  // shared with every animator of the same rest pose
    std::vector<ChannelValue> _pose;  // what a fade wrote last; a fade interrupted fades on from it
    std::vector<ChannelValue> _from;
    std::vector<ChannelValue> _to;

    mutable std::vector<int> _warned;  // parameter ids already complained about
};

}  // namespace platform
