#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "game/traps/trap.h"
#include "platform/scene/value_types.h"
#include "platform/scene/ref.h"

namespace platform {
class ParticleSystem;
class Transform;
}  // namespace platform

namespace Rolvand::Scripts::Trap {

class BulletSnowBall;

// A rotating multi-barrel gun that fires the snowballs stacked in its hopper, lowest first, one muzzle after
// another, at a rhythm shaped by fireSpeedCurve over the burst, spinning its barrels and shaking the one that
// fires.
//
// Requirements:
// - The hopper is read at the first frame; fireSpeed is entered as shots per second and becomes seconds per
//   shot there.
// - A burst ends when the hopper is empty or totalFireTime is used up; a later trigger fires what is left.
// - When a burst ends every barrel stands exactly where it stood at the first frame.
// - A fired snowball moves to layer SNOWBALL_LAYER, leaves the machine and is destroyed FIRED_LIFETIME later.
class SnowBallMachine final : public Trap {
public:
    static constexpr int SNOWBALL_LAYER = 22;
    static constexpr float FIRED_LIFETIME = 3.0f;
    static constexpr float RECOIL = 0.2f;          // barrel travel along its local z per unit of shake
    static constexpr float SHAKE_RATE = 50.0f;
    static constexpr float SPIN_TIME_FACTOR = 0.9f;

    // Authored.
    platform::Ref<platform::Transform> firedBallsParent;
    platform::Ref<platform::Transform> bulletSnowBallParent;    // the hopper
    std::vector<platform::Ref<platform::Transform>> ballSpawnPoints;  // muzzles; each one's parent is its barrel
    platform::Ref<platform::Transform> rotaterObject;
    std::vector<platform::Ref<platform::ParticleSystem>> smokeParticles;  // one per muzzle
    float ballForce = 0.0f;
    float fireSpeed = 1.0f;     // shots per second as authored
    float rotateSpeed = 0.0f;   // degrees per frame at curve value 1
    float totalFireTime = 1.0f;
    platform::Curve fireSpeedCurve;

    SnowBallMachine() = default;
    // A copy takes the authored fields; its hopper is read again at its first frame.
    SnowBallMachine(const SnowBallMachine& other);

    static void Reflect(platform::TypeBuilder<SnowBallMachine>& t);

    void OnTriggered() override;

    bool IsFiring() const { return _isFiring; }
    int BallsLeft() const { return _totalBallCount; }
    int CurrentSpawnPointIndex() const { return _currentSpawnPointIndex; }

private:
    void OnStart() override;
    void Prepare();

    platform::Routine FireBallz();
    platform::Routine Rotator();
    platform::Routine Shaker();
    void Fire();
    void PutBarrelsBack();

    std::vector<platform::Ref<BulletSnowBall>> _bulletSnowBalls;
    std::vector<glm::vec3> _initialSpawnPoints;
    float _overallTimer = 0.0f;
    float _rotateTimer = 0.0f;
    float _shakeTimer = 0.0f;
    int _totalBallCount = 0;
    int _currentSpawnPointIndex = 0;
    bool _isFiring = false;
    bool _prepared = false;
};

}  // namespace Rolvand::Scripts::Trap
