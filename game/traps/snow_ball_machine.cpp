/*
 * Fires a stack of snowballs in timed bursts driven by three routines. FireBallz decides when to
 * shoot and owns _isFiring, which Rotator and Shaker watch to know whether to spin and shake.
 * Prepare must run before a burst, since it fills the ball list, the barrel rest positions and the
 * shot interval; both OnStart and OnTriggered call it. The ball count and the muzzle index carry
 * over from one burst to the next, while the timers restart with each trigger.
 */
#include "game/traps/snow_ball_machine.h"

#include <algorithm>

#include "game/traps/bullet_snow_ball.h"
#include "platform/graphics/particle_system.h"
#include "platform/base/random.h"
#include "platform/base/time.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace Rolvand::Scripts::Trap {

SnowBallMachine::SnowBallMachine(const SnowBallMachine& other)
    : Trap(other),
      firedBallsParent(other.firedBallsParent),
      bulletSnowBallParent(other.bulletSnowBallParent),
      ballSpawnPoints(other.ballSpawnPoints),
      rotaterObject(other.rotaterObject),
      smokeParticles(other.smokeParticles),
      ballForce(other.ballForce),
      fireSpeed(other.fireSpeed),
      rotateSpeed(other.rotateSpeed),
      totalFireTime(other.totalFireTime),
      fireSpeedCurve(other.fireSpeedCurve)
{
}

void SnowBallMachine::Reflect(platform::TypeBuilder<SnowBallMachine>& t)
{
    t.Base<Trap>();
    t.Field("firedBallsParent", &SnowBallMachine::firedBallsParent);
    t.Field("bulletSnowBallParent", &SnowBallMachine::bulletSnowBallParent);
    t.Field("ballSpawnPoints", &SnowBallMachine::ballSpawnPoints);
    t.Field("rotaterObject", &SnowBallMachine::rotaterObject);
    t.Field("smokeParticles", &SnowBallMachine::smokeParticles);
    t.Field("ballForce", &SnowBallMachine::ballForce);
    t.Field("fireSpeed", &SnowBallMachine::fireSpeed);
    t.Field("rotateSpeed", &SnowBallMachine::rotateSpeed);
    t.Field("totalFireTime", &SnowBallMachine::totalFireTime);
    t.Field("fireSpeedCurve", &SnowBallMachine::fireSpeedCurve);
}

void SnowBallMachine::OnStart() { Prepare(); }

void SnowBallMachine::Prepare()
{
    // A button may set the machine off before its first frame; it is read once, whichever comes first.
    if (_prepared)
        return;
    _prepared = true;
    _bulletSnowBalls.clear();
    if (bulletSnowBallParent)
        for (BulletSnowBall* b : bulletSnowBallParent->Owner().GetComponentsInChildren<BulletSnowBall>())
            _bulletSnowBalls.emplace_back(b);
    _totalBallCount = static_cast<int>(_bulletSnowBalls.size());
    // Four shots per second become 0.25 s per shot. A second pass would turn that back into 4,
    // which is why _prepared guards it. The authored value must not be 0.
    fireSpeed = 1.0f / fireSpeed;
    _initialSpawnPoints.clear();
    for (const auto& muzzle : ballSpawnPoints) {
        const platform::Transform* barrel = muzzle ? muzzle->Parent() : nullptr;
        // A missing muzzle or barrel still gets an entry, so the indices here match those of
        // ballSpawnPoints.
        _initialSpawnPoints.push_back(barrel ? barrel->LocalPosition() : glm::vec3(0.0f));
    }
    // Highest first: shots take from the back, so the stack goes from the bottom up.
    std::stable_sort(_bulletSnowBalls.begin(), _bulletSnowBalls.end(), [](const auto& a, const auto& b) {
        // Balls at the same height keep the order in which they were found, because the sort is
        // stable.
        return a->GetTransform().Position().y > b->GetTransform().Position().y;
    });
}

void SnowBallMachine::OnTriggered()
{
    Prepare();
    _shakeTimer = 0.0f;
    _overallTimer = 0.01f;
    _rotateTimer = 0.0f;
    // FireBallz is started first because it sets _isFiring, and Shaker ends as soon as it finds
    // that flag false.
    StartRoutine(FireBallz());
    StartRoutine(Rotator());
    StartRoutine(Shaker());
}

platform::Routine SnowBallMachine::FireBallz()
{
    for (;;) {
        const float curve = fireSpeedCurve.Evaluate(_overallTimer / totalFireTime);
        const float interval = fireSpeed * curve;
        // The interval is added before the check, so a shot whose interval would overrun the burst
        // is not fired. With 0.25 s per shot, a curve at 1 and a total of 1 s, the timer goes
        // 0.01, 0.26, 0.51, 0.76, then 1.01 stops it after three shots.
        _overallTimer += interval;
        // This also shields Fire, which indexes the balls by count - 1 and divides by the number
        // of muzzles.
        if (_totalBallCount <= 0 || _overallTimer > totalFireTime || ballSpawnPoints.empty()) {
            _isFiring = false;
            _overallTimer = 0.0f;
            co_return;
        }
        _isFiring = true;
        Fire();
        co_await platform::Wait(interval);
    }
}

void SnowBallMachine::Fire()
{
    // The list never shrinks; the count marks its end. A ball that no longer exists is skipped,
    // yet still uses up one shot and one muzzle.
    const std::size_t index = static_cast<std::size_t>(_totalBallCount - 1);
    platform::Transform* muzzle = ballSpawnPoints[static_cast<std::size_t>(_currentSpawnPointIndex)].Get();
    if (BulletSnowBall* ball = _bulletSnowBalls[index].Get()) {
        platform::SceneObject& o = ball->Owner();
        o.SetLayer(SNOWBALL_LAYER);
        platform::Transform& t = o.GetTransform();
        if (muzzle) {
            // Parenting to the muzzle and zeroing the local position places the ball exactly at
            // the muzzle. The next SetParent keeps that world position but frees the ball from the
            // turning barrels.
            t.SetParent(muzzle, true);
            t.SetLocalPosition(glm::vec3(0.0f));
        }
        t.SetParent(firedBallsParent.Get(), true);
        // The push follows the machine's own forward, not the muzzle's, so every barrel shoots the
        // same way.
        ball->AddForce(GetTransform().Forward() * ballForce, platform::ForceMode::Impulse);
        platform::Destroy(o, FIRED_LIFETIME);
    }
    const std::size_t muzzleIndex = static_cast<std::size_t>(_currentSpawnPointIndex);
    if (muzzleIndex < smokeParticles.size() && smokeParticles[muzzleIndex])
        smokeParticles[muzzleIndex]->Play();
    --_totalBallCount;
    // Three muzzles go 0, 1, 2, 0. The index is not reset by a trigger, so the next burst goes on
    // from the following muzzle.
    _currentSpawnPointIndex = (_currentSpawnPointIndex + 1) % static_cast<int>(ballSpawnPoints.size());
}

platform::Routine SnowBallMachine::Rotator()
{
    for (;;) {
        if (_rotateTimer >= totalFireTime) {
            _rotateTimer = 0.0f;
            co_return;
        }
        if (_isFiring) {
            if (rotaterObject)
                rotaterObject->Rotate(GetTransform().Forward(),
                    rotateSpeed * fireSpeedCurve.Evaluate(_rotateTimer / totalFireTime), platform::Space::Self);
            // Spin time advances only while firing, and at 0.9 of real time: after 2 s of fire it
            // reads 1.8, and the curve is sampled there.
            _rotateTimer += SPIN_TIME_FACTOR * platform::Time::DeltaTime();
        }
        co_await platform::NextFrame();
    }
}

platform::Routine SnowBallMachine::Shaker()
{
    for (;;) {
        const int r = platform::Random::Range(1, 5);
        // The shake climbs until it passes 1, then steps back. With a 0.02 s frame and r = 2 it
        // goes from 0 to 2, a barrel offset of 0.4; the next frame with r = 1 brings it to 1, an
        // offset of 0.2.
        _shakeTimer += platform::Time::DeltaTime() * (_shakeTimer > 1.0f ? -SHAKE_RATE : SHAKE_RATE) *
            static_cast<float>(r);
        const std::size_t i = static_cast<std::size_t>(_currentSpawnPointIndex);
        if (i < ballSpawnPoints.size() && ballSpawnPoints[i])
            if (platform::Transform* barrel = ballSpawnPoints[i]->Parent())
                barrel->SetLocalPosition(_initialSpawnPoints[i] + glm::vec3(0.0f, 0.0f, RECOIL * _shakeTimer));
        if (!_isFiring) {
            // Every barrel is reset, not just the current one, because a barrel keeps its last
            // offset when firing moves on to the next.
            PutBarrelsBack();
            co_return;
        }
        co_await platform::Wait(platform::Time::DeltaTime());
    }
}

void SnowBallMachine::PutBarrelsBack()
{
    for (std::size_t i = 0; i < ballSpawnPoints.size(); ++i)
        if (ballSpawnPoints[i])
            if (platform::Transform* barrel = ballSpawnPoints[i]->Parent())
                barrel->SetLocalPosition(_initialSpawnPoints[i]);
}

}  // namespace Rolvand::Scripts::Trap
