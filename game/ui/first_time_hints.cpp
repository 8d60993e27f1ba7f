/*
 * Teaches the controls with an animated hand and a line of text, on the first two levels only.
 * OnStart picks the level's pending lesson unless the store says it is done, and OnFrame shows it
 * once play is on. From there the steps run Push to Throw, back to Push if the ball is lost, or
 * Enemy alone. Finish records the lesson and moves to Done, after which OnFrame does nothing. Show
 * is the one place that changes the step, so text, hand animation and visibility change together.
 */
#include "game/ui/first_time_hints.h"

#include "game/enemies/enemy.h"
#include "game/level/level_manager.h"
#include "game/player/ball.h"
#include "game/player/character.h"
#include "platform/base/time.h"
#include "platform/graphics/camera.h"
#include "platform/input/input.h"
#include "platform/scene/world.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace Rolvand::Scripts::UI {

namespace {
constexpr int FIRST_LEVEL = 0;
constexpr int SECOND_LEVEL = 1;
constexpr float DRAG_SECONDS = 0.9f;
constexpr float LIFT_SECONDS = 0.45f;
// The hand's fingertip sits this far (canvas units) below the point it shows.
constexpr float HAND_BELOW_ENEMY = 40.0f;

// A key that was never written reads as 0, so a new player has every lesson ahead.
bool IsDone(const char* key) { return platform::Store::Current().GetInt(key, 0) != 0; }
}  // namespace

// Only authored fields are copied. Progress and the event subscription stay behind, as the
// subscribed handler captures the other object's this.
FirstTimeHints::FirstTimeHints(const FirstTimeHints& other)
    : Behaviour(other), HintRoot(other.HintRoot), Hand(other.Hand), HintText(other.HintText),
      GameplayPanel(other.GameplayPanel), GrownBallScale(other.GrownBallScale),
      EnemyHintSeconds(other.EnemyHintSeconds), DragFrom(other.DragFrom), DragLength(other.DragLength)
{
}

void FirstTimeHints::Reflect(platform::TypeBuilder<FirstTimeHints>& t)
{
    t.Field("HintRoot", &FirstTimeHints::HintRoot)
        .Field("Hand", &FirstTimeHints::Hand)
        .Field("HintText", &FirstTimeHints::HintText)
        .Field("GameplayPanel", &FirstTimeHints::GameplayPanel)
        .Field("GrownBallScale", &FirstTimeHints::GrownBallScale)
        .Field("EnemyHintSeconds", &FirstTimeHints::EnemyHintSeconds)
        .Field("DragFrom", &FirstTimeHints::DragFrom)
        .Field("DragLength", &FirstTimeHints::DragLength);
}

void FirstTimeHints::OnEnable()
{
    // The handler captures this, so the subscription must not outlive the enabled state; OnDisable
    // drops it.
    _enemyDead = Enemy::Enemy::OnEnemyDead.Add([this](Enemy::Enemy&) { _enemyKnockedOut = true; });
}

void FirstTimeHints::OnDisable() { _enemyDead.Reset(); }

void FirstTimeHints::OnStart()
{
    if (HintRoot)
        HintRoot->SetActive(false);
    const int level = Managers::LevelManager::Instance().CurrentLevel();
    if (level == FIRST_LEVEL && !IsDone(PUSH_THROW_DONE))
        _pending = Step::Push;
    else if (level == SECOND_LEVEL && !IsDone(ENEMY_DONE))
        _pending = Step::Enemy;
}

// Without a hero the answer is false, which lets OnFrame use the hero unchecked after this test. A
// missing GameplayPanel does not block play.
bool FirstTimeHints::InPlay() const
{
    const Character::Character* hero = Character::Character::Instance();
    return hero && hero->IsLevelStarted() && !hero->IsDead() && !hero->IsLevelCompleted() &&
        (!GameplayPanel || GameplayPanel->ActiveInHierarchy());
}

void FirstTimeHints::Show(Step step)
{
    _step = step;
    if (HintRoot)
        HintRoot->SetActive(step != Step::None && step != Step::Done);
    // The drag and lift movements loop without end, so the previous one has to stop before the
    // next step moves the hand.
    if (Hand)
        platform::Tween::KillTweensOf(*Hand);
    switch (step) {
    case Step::Push:
        if (HintText)
            HintText->SetText(PUSH_TEXT);
        AnimateDrag();
        break;
    case Step::Throw:
        if (HintText)
            HintText->SetText(THROW_TEXT);
        AnimateLift();
        break;
    case Step::Enemy:
        if (HintText)
            HintText->SetText(ENEMY_TEXT);
        _enemyShownAt = platform::Time::Now();
        if (Hand)
            platform::Tween::Scale(Hand->GetTransform(), 1.15f, LIFT_SECONDS).SetLoops(-1, platform::LoopType::Yoyo);
        break;
    default:
        break;
    }
}

void FirstTimeHints::AnimateDrag()
{
    if (!Hand)
        return;
    // The finger goes down low on the screen and slides up, again and again.
    const glm::vec2 from(DragFrom.x * static_cast<float>(platform::Input::ScreenWidth()),
        DragFrom.y * static_cast<float>(platform::Input::ScreenHeight()));
    // The lift may have left the hand partly squeezed when a lost ball brings the lesson back to
    // Push.
    Hand->GetTransform().SetLocalScale(glm::vec3(1.0f));
    // The position is set first because the tween's target is computed from it. DragFrom is a
    // fraction of the screen: (0.5, 0.25) on 1080 by 1920 pixels is (540, 480).
    Hand->SetScreenPosition(from);
    platform::Tween::AnchorPos(*Hand, Hand->GetAnchoredPosition() + glm::vec2(0.0f, DragLength), DRAG_SECONDS)
        .SetEase(platform::Ease::InOutSine)
        .SetLoops(-1, platform::LoopType::Restart);
}

void FirstTimeHints::AnimateLift()
{
    if (!Hand)
        return;
    // The finger stays where it pushes from and lifts off: a small hop up and back, with a squeeze.
    platform::Tween::AnchorPos(*Hand, Hand->GetAnchoredPosition() + glm::vec2(0.0f, 70.0f), LIFT_SECONDS)
        .SetEase(platform::Ease::OutQuad)
        .SetLoops(-1, platform::LoopType::Yoyo);
    // The squeeze has the same duration and loop type as the hop, so they stay in step: 0.45 s
    // there and 0.45 s back.
    platform::Tween::Scale(Hand->GetTransform(), 0.85f, LIFT_SECONDS).SetLoops(-1, platform::LoopType::Yoyo);
}

// Called every frame of the Enemy step, so the hand follows a moving enemy and can switch to
// another that comes nearer.
void FirstTimeHints::PointAtEnemy()
{
    platform::Camera* cam = platform::Camera::Main();
    if (!cam || !Hand)
        return;
    // The nearest enemy still standing that the camera sees.
    const Enemy::Enemy* shown = nullptr;
    float nearest = 0.0f;
    const Character::Character* hero = Character::Character::Instance();
    for (const Enemy::Enemy* enemy : platform::FindObjectsOfType<Enemy::Enemy>()) {
        if (enemy->IsDead())
            continue;
        const glm::vec3 s = cam->WorldToScreenPoint(enemy->GetTransform().Position());
        // The z test is needed because a point behind the camera can still project to coordinates
        // inside the screen.
        if (s.z <= 0.0f || s.x < 0.0f || s.y < 0.0f || s.x > static_cast<float>(platform::Input::ScreenWidth()) ||
            s.y > static_cast<float>(platform::Input::ScreenHeight()))
            continue;
        // With no hero every distance is 0, and the strict comparison below then keeps the first
        // visible enemy.
        const float d = hero ? glm::distance(hero->GetTransform().Position(), enemy->GetTransform().Position()) : 0.0f;
        if (!shown || d < nearest) {
            shown = enemy;
            nearest = d;
        }
    }
    // With no enemy in view the whole hint hides, and it returns as soon as one is seen.
    if (HintRoot)
        HintRoot->SetActive(shown != nullptr);
    if (!shown)
        return;
    const glm::vec3 s = cam->WorldToScreenPoint(shown->GetTransform().Position());
    // Turns canvas units into pixels for a canvas 1920 units high: on a screen 960 pixels high the
    // factor is 0.5, so the hand sits 20 pixels below the enemy.
    const float pixelsPerUnit = static_cast<float>(platform::Input::ScreenHeight()) / 1920.0f;
    Hand->SetScreenPosition(glm::vec2(s.x, s.y - HAND_BELOW_ENEMY * pixelsPerUnit));
}

void FirstTimeHints::Finish(const char* key)
{
    // The stored flag keeps later levels' OnStart from choosing this lesson again.
    platform::Store::Current().SetInt(key, 1);
    Show(Step::Done);
    _pending = Step::None;
}

void FirstTimeHints::OnFrame()
{
    if (_step == Step::Done)
        return;
    if (_step == Step::None) {
        // For the enemy lesson the knock-out flag is cleared on entry, so an enemy felled earlier
        // does not end the hint at once.
        if (_pending != Step::None && InPlay()) {
            // Show() is entered only once play is on, so the hint never covers the opening screen.
            if (_pending == Step::Enemy)
                _enemyKnockedOut = false;
            Show(_pending);
        }
        return;
    }
    // Leaving play hides the hint but keeps the step, so the lesson resumes where it was.
    if (!InPlay()) {
        if (HintRoot)
            HintRoot->SetActive(false);
        return;
    }
    const Character::Character* hero = Character::Character::Instance();
    const InGame::Ball* ball = hero->HeldBall();
    switch (_step) {
    case Step::Push:
        if (HintRoot)
            HintRoot->SetActive(true);
        // The held ball must reach the set scale before throwing is taught; until then the push
        // hint stays.
        if (ball && ball->GetTransform().LocalScale().x >= GrownBallScale)
            Show(Step::Throw);
        break;
    case Step::Throw:
        // The throw hint shows only while a ball is held. With empty hands, a launched ball in the
        // scene completes the lesson; otherwise it starts over at Push.
        if (HintRoot)
            HintRoot->SetActive(ball != nullptr);
        // Launched (or lost to a hit): the lesson is over once a grown ball has left the hands by a launch.
        if (!ball && platform::FindObjectOfType<InGame::Ball>() && platform::FindObjectOfType<InGame::Ball>()->IsLaunched())
            Finish(PUSH_THROW_DONE);
        else if (!ball)
            Show(Step::Push);
        break;
    case Step::Enemy:
        PointAtEnemy();
        // Whichever comes first ends the lesson. The clock started in Show and is not paused while
        // the hint is hidden, so the time may run out with no enemy in view.
        if (_enemyKnockedOut || platform::Time::Now() - _enemyShownAt >= EnemyHintSeconds)
            Finish(ENEMY_DONE);
        break;
    default:
        break;
    }
}

}  // namespace Rolvand::Scripts::UI
