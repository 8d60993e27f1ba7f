#pragma once

#include <glm/vec2.hpp>

#include "platform/base/event.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/type_registry.h"

namespace platform {
class RectTransform;
class Text;
}  // namespace platform

namespace Rolvand::Scripts::Enemy {
class Enemy;
}

namespace Rolvand::Scripts::UI {

// The hints a first-time player gets, on the HUD while the level is in play:
// - the first level: an animated hand with "drag to push" until the pushed ball has grown, then "lift to
//   throw" until the ball is launched;
// - the second level: a hand at the first enemy that comes into view, until an enemy is knocked out (or after a
//   while).
// Each is stored once it is done ("HintPushThrow", "HintEnemy" set to 1) and never shown again.
class FirstTimeHints final : public platform::Behaviour {
public:
    static constexpr const char* PUSH_THROW_DONE = "HintPushThrow";
    static constexpr const char* ENEMY_DONE = "HintEnemy";
    static constexpr const char* PUSH_TEXT = "SÜRÜKLE, TOPU İT";
    static constexpr const char* THROW_TEXT = "BIRAK, FIRLAT!";
    static constexpr const char* ENEMY_TEXT = "DÜŞMANA FIRLAT!";

    enum class Step { None, Push, Throw, Enemy, Done };

    // Authored.
    platform::Ref<platform::SceneObject> HintRoot;  // shown while a hint is up
    platform::Ref<platform::RectTransform> Hand;
    platform::Ref<platform::Text> HintText;
    platform::Ref<platform::SceneObject> GameplayPanel;  // hints wait for play to begin
    float GrownBallScale = 1.1f;                          // a ball this big is ready to throw
    float EnemyHintSeconds = 6.0f;
    glm::vec2 DragFrom{0.5f, 0.22f};                      // screen fractions of the hand's start
    float DragLength = 220.0f;                            // canvas units up the screen

    FirstTimeHints() = default;
    FirstTimeHints(const FirstTimeHints& other);

    static void Reflect(platform::TypeBuilder<FirstTimeHints>& t);

    Step Current() const { return _step; }

private:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnFrame() override;

    void Show(Step step);
    void Finish(const char* key);
    void AnimateDrag();
    void AnimateLift();
    void PointAtEnemy();
    bool InPlay() const;

    Step _step = Step::None;
    Step _pending = Step::None;  // what this level will show once play begins
    float _enemyShownAt = 0.0f;
    bool _enemyKnockedOut = false;
    platform::Subscription _enemyDead;
};

}  // namespace Rolvand::Scripts::UI
