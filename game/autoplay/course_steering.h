#pragma once

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/ref.h"

namespace platform {
class Collider;
}

namespace Rolvand::Scripts::Character {
class Character;
}

namespace Rolvand::Scripts::Autoplay {

// Where the bot's character walks in this frame and whether it lets the ball go, worked out from what a player
// sees of the level: the way over the navigation mesh to the goal (an unopened coin chest, else the finish
// line, else the nearest enemy), enemies near enough to gather on the ball, projectiles on their way in, and
// the deadly volumes, walls and edges to keep off.
//
// Requirements:
// - Decide() is called once per frame while the character is the player's to steer; Reset() when a new
//   level begins, so nothing of the last level's route or detours carries over.
// - Nothing here moves anything: the result is a direction for the joystick and a launch for the finger.
// - No randomness: the same world gives the same decision, so a run repeats with its seed.
class CourseSteering {
public:
    struct Decision {
        glm::vec2 direction{0.0f};  // on the ground, x = world x, y = world z; zero to stand, else unit length
        bool launch = false;        // lift the finger: the held ball rolls at the enemies ahead
    };

    // Seconds between two route searches; a goal that moves further than REROUTE_DISTANCE asks at once.
    static constexpr float REROUTE_SECONDS = 0.5f;
    static constexpr float REROUTE_DISTANCE = 1.0f;
    // Enemies this near (and in plain walking reach) are walked into with the held ball, so they stick to it.
    static constexpr float GATHER_RADIUS = 7.0f;
    // Deadly volumes are kept this far off (horizontally, from the character's feet).
    static constexpr float KILLER_CLEARANCE = 1.2f;
    // Having pushed this long and moved less than STUCK_DISTANCE, the character walks round whatever stops it.
    static constexpr float STUCK_SECONDS = 1.2f;
    static constexpr float STUCK_DISTANCE = 0.8f;
    static constexpr float DETOUR_SECONDS = 0.8f;
    // Getting no nearer the goal for GOAL_STALL_SECONDS (a way the character will not take), it goes after the
    // enemies for HUNT_SECONDS: a level whose enemies are all cleaned ends too.
    static constexpr float GOAL_STALL_SECONDS = 6.0f;
    static constexpr float HUNT_SECONDS = 15.0f;

    Decision Decide(const Character::Character& character);
    void Reset();

private:
    struct Hazard {
        platform::Ref<platform::Collider> collider;
        float driftZ = 0.0f;  // units per second along world z (a moving killer plane)
    };

    glm::vec3 Goal(const Character::Character& character);
    bool NearestEnemy(glm::vec3 from, glm::vec3& at) const;
    glm::vec2 RouteDirection(glm::vec3 from, glm::vec3 goal);
    bool GatherDirection(const Character::Character& character, glm::vec2& direction) const;
    bool DodgeDirection(const Character::Character& character, glm::vec2& direction) const;
    bool ShouldLaunch(const Character::Character& character) const;
    glm::vec2 SafeDirection(const Character::Character& character, glm::vec2 wanted) const;
    bool IsSafe(const Character::Character& character, glm::vec2 direction) const;
    float HazardDistance(glm::vec3 feet, float seconds) const;
    bool IsBlocked(glm::vec3 feet) const;
    void CollectHazards();
    glm::vec2 Unstick(const Character::Character& character, glm::vec2 wanted, bool pushing);

    std::vector<Hazard> _hazards;
    std::vector<glm::vec3> _route;
    glm::vec3 _routeGoal{0.0f};
    float _routeTime = -1.0f;
    glm::vec3 _progressPosition{0.0f};
    float _progressTime = -1.0f;
    float _detourUntil = -1.0f;
    float _detourSign = 1.0f;
    float _bestGoalDistance = -1.0f;
    float _bestGoalTime = 0.0f;
    float _huntUntil = -1.0f;
};

}  // namespace Rolvand::Scripts::Autoplay
