#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animation_clip.h"

namespace platform {

enum class AnimatorParameterType : std::uint8_t { Bool, Int, Float, Trigger };

enum class ConditionMode : std::uint8_t { True, False, Greater, Less, Equals, NotEquals, Trigger };

struct AnimatorParameter {
    std::string name;
    int hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    // The starting value; bools and triggers read it as nonzero.
    float defaultValue = 0.0f;
};

struct AnimatorCondition {
    int parameter = 0;  // index into the controller's parameters
    ConditionMode mode = ConditionMode::True;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    int from = -1;  // a state index, or ANY_STATE
    int to = 0;
    std::vector<AnimatorCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 0.0f;  // normalised time of the source state
    float duration = 0.0f;  // seconds of crossfade
    // Only for transitions from any state: whether it may restart the state it leads to.
    bool canTransitionToSelf = false;
};

// A transform property that some clip of the controller animates. The animator binds each channel to a
// transform once; states map their clip's tracks onto channels.
struct AnimatorChannel {
    std::string path;
    ClipProperty property = ClipProperty::Position;
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // null for a state that holds the rest pose
    float speed = 1.0f;
    bool loop = true;
    std::vector<int> trackChannels;  // per clip track, the channel it drives
    std::vector<int> transitions;    // indices into the controller's transitions, in authored order

    // Seconds of one pass; a state with no clip (or an empty one) counts as one second long.
    float Length() const { return clip && clip->length > 0.0f ? clip->length : 1.0f; }
};

// The parameter id of a name: 32-bit FNV-1a, the same in every build, so ids may be computed once and kept.
int AnimatorParameterHash(std::string_view name);

// A state machine of clips driven by parameters, shared by every animator that names it. Immutable once loaded.
struct AnimatorController {
    static constexpr int ANY_STATE = -1;

    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<int> anyStateTransitions;  // checked before the current state's own
    std::vector<AnimatorChannel> channels;
    int defaultState = 0;

    int FindParameter(int hash) const;
    int FindState(std::string_view stateName) const;
};

}  // namespace platform
