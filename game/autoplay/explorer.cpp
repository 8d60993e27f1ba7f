/*
 * Plays the game with one simulated finger by turning a seeded number stream into presses, drags,
 * waits and app pauses, and has the game checked as it goes. Step() picks an action by weights
 * that fit what is on screen, and the action runs the game through Frame(), which feeds the
 * pointer, advances the runtime, reads a fresh view and hands it to the checker. Drag() shares its
 * push direction with Frame() through _dragDirection, so that a blocked way can be noted in the
 * view. The order of the random draws is part of a run: adding, removing or swapping one changes
 * what follows for the same seed.
 */
#include "game/autoplay/explorer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "game/autoplay/game_view.h"
#include "game/player/ball.h"
#include "game/player/character.h"
#include "game/services/adjust_event_manager.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/on_screen_joystick.h"
#include "platform/ui/rect_transform.h"

namespace Rolvand::Scripts::Autoplay {
namespace {

using Managers::AdjustEventManager;

constexpr float TWO_PI = 6.28318530718f;
// Where a thumb goes down to steer: the lower part of the screen, where the joystick's area lies.
constexpr float DRAG_AREA_TOP = 0.42f;
// Both bounds are fractions of the screen height counted from the bottom: on a screen 1000 pixels
// high a drag starts between y 60 and y 420.
constexpr float DRAG_AREA_BOTTOM = 0.06f;

glm::vec2 Screen() { return {static_cast<float>(platform::Input::ScreenWidth()), static_cast<float>(platform::Input::ScreenHeight())}; }

// The handler that a press at `at` reaches, as the event system would find it.
platform::UiPointerHandler* HandlerAt(glm::vec2 at)
{
    // Null means no event system or no handler under the point; TapElsewhere() and FindDragStart()
    // both take that as a free spot.
    const platform::EventSystem* events = platform::EventSystem::Current();
    return events ? platform::FindPointerHandler(events->Raycast(at)) : nullptr;
}

bool IsPartOf(const platform::SceneObject& object, const platform::SceneObject* root)
{
    // Climbs from the object through its parents, so a collider on a child counts as part of the
    // root. A null root gives false, which lets IsWayBlocked() pass a ball that is not held.
    for (const platform::Transform* t = &object.GetTransform(); root && t; t = t->Parent())
        if (&t->Owner() == root)
            return true;
    return false;
}

bool IsPlaying(const Character::Character* c)
{
    return c && c->IsLevelStarted() && !c->IsLevelCompleted() && !c->IsDead();
}

GameView ReadWithCounters(int success, int fail)
{
    // Views meant for the checker are built here, because ReadGameView() leaves both counters at
    // zero.
    GameView v = ReadGameView();
    v.successEvents = success;
    v.failEvents = fail;
    return v;
}

}  // namespace

// Multiplying by an odd constant modulo 2^64 maps different seeds to different states, and the
// added constant keeps seed 0 from starting at state 0.
Explorer::Explorer(platform::Runtime& runtime, std::uint64_t seed, float frameTime)
    : _runtime(runtime), _frameTime(frameTime), _state(seed * 0x9E3779B97F4A7C15ULL + 0x2545F4914F6CDD1DULL)
{
    // This callback and the save point one below capture this, so the explorer must stay at one
    // address while they can be called.
    _milestones = AdjustEventManager::OnMilestone.Add([this](AdjustEventManager::Milestone m) {
        if (m == AdjustEventManager::Milestone::LevelSuccess)
            ++_successEvents;
        else if (m == AdjustEventManager::Milestone::LevelFail)
            ++_failEvents;
    });
    _checker.OnSavePoint = [this](const std::string& what, const GameView& view) {
        if (OnSavePoint)
            OnSavePoint(_step, what, view.level + 1, view.balance);
    };
}

Explorer::~Explorer() = default;

// --- Dice ----------------------------------------------------------------------------------------------------

std::uint64_t Explorer::Next()
{
    // splitmix64: small, and the same on every compiler.
    std::uint64_t z = (_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

float Explorer::Uniform(float min, float max)
{
    // Keeps the top 24 bits, as many as a float holds exactly, so unit runs from 0 to just under
    // 1. A draw of 2^23 gives 0.5, and Uniform(0.3, 4.0) then returns 2.15. Rounding in the last
    // sum can still land on max.
    const float unit = static_cast<float>(Next() >> 40) / static_cast<float>(1ULL << 24);
    return min + (max - min) * unit;
}

// Gives 0 to count - 1. A count of zero or less gives 0 without drawing, so the stream does not
// advance.
int Explorer::Pick(int count) { return count > 0 ? static_cast<int>(Next() % static_cast<std::uint64_t>(count)) : 0; }

// --- Frames --------------------------------------------------------------------------------------------------

void Explorer::Frame(bool pressed, glm::vec2 at)
{
    // The pointer goes in before the runtime runs, so this frame already acts on it, and the view
    // is read afterwards. Error lines are taken every frame to tie them to the frame that wrote
    // them; lines written during an app pause come out with the next frame.
    platform::Input::Feed(pressed, at);
    _runtime.Frame(_frameTime);
    GameView view = ReadWithCounters(_successEvents, _failEvents);
    view.errors = _errorLines.TakeLines();
    if (_dragDirection != glm::vec2(0.0f))
        view.wayBlocked = IsWayBlocked(_dragDirection);
    Report(_checker.Frame(view));
}

void Explorer::Report(const std::vector<Violation>& found)
{
    for (const Violation& v : found) {
        ++_violations;
        if (OnViolation)
            OnViolation(_step, v);
    }
}

// --- Steps ---------------------------------------------------------------------------------------------------

bool Explorer::WaitForOpeningScreen(int maxFrames)
{
    for (int i = 0; i < maxFrames; ++i) {
        const GameView view = ReadGameView();
        // The test comes before the frame, so a screen that already shows costs none. The panel
        // alone is not enough: a character must exist too.
        if (view.hasUi && (view.mainMenu || view.progressionMap) && view.character != 0)
            return true;
        Frame(false, platform::Input::PointerPosition());
    }
    return false;
}

void Explorer::Step()
{
    ++_step;
    switch (Choose()) {
    case Action::TapButton:
        // With no button to press, the step becomes a short wait, so game time still moves on.
        if (!TapButton())
            Wait(Uniform(0.1f, 1.0f));
        break;
    case Action::TapElsewhere: TapElsewhere(); break;
    case Action::Drag: Drag(); break;
    case Action::Wait: Wait(Uniform(0.1f, LONGEST_WAIT_SECONDS)); break;
    case Action::PauseResume: PauseResume(); break;
    }
}

Explorer::Action Explorer::Choose()
{
    struct Weights {
        int tap, elsewhere, drag, wait, pause;
    };
    const GameView view = ReadGameView();
    // Each set of weights adds up to 100, so they read as percentages. The video is tested first
    // because the gameplay panel may still be active beneath it.
    Weights w{50, 20, 8, 12, 10};
    if (view.videoShown)
        w = {50, 0, 0, 40, 10};
    else if (view.gameplay && IsPlaying(Character::Character::Instance()))
        w = {8, 6, 70, 8, 8};
    // Subtracts the weights in turn until the roll falls below zero. While playing, a roll of 20
    // goes to 12, then 6, then -64, which is a drag. An action of weight 0 cannot be chosen, since
    // subtracting 0 leaves the roll as it was.
    int roll = Pick(w.tap + w.elsewhere + w.drag + w.wait + w.pause);
    if ((roll -= w.tap) < 0)
        return Action::TapButton;
    if ((roll -= w.elsewhere) < 0)
        return Action::TapElsewhere;
    if ((roll -= w.drag) < 0)
        return Action::Drag;
    if ((roll -= w.wait) < 0)
        return Action::Wait;
    return Action::PauseResume;
}

bool Explorer::TapButton()
{
    // Every button a finger could press now: shown, taking input, and the topmost thing under its middle.
    std::vector<glm::vec2> tappable;
    const glm::vec2 screen = Screen();
    for (platform::Button* button : platform::FindObjectsOfType<platform::Button>()) {
        const auto* rect = button->GetComponent<platform::RectTransform>();
        if (!rect || !button->IsActiveAndEnabled() || !button->IsInteractable())
            continue;
        const glm::vec2 at = rect->ScreenRect().Center();
        if (at.x < 0.0f || at.y < 0.0f || at.x > screen.x || at.y > screen.y)
            continue;
        if (HandlerAt(at) == static_cast<platform::UiPointerHandler*>(button))
            tappable.push_back(at);
    }
    if (tappable.empty())
        return false;
    // The pick is an index into the order in which the buttons were found, so a repeatable run
    // needs that order to be repeatable as well.
    Tap(tappable[static_cast<std::size_t>(Pick(static_cast<int>(tappable.size())))]);
    return true;
}

void Explorer::Tap(glm::vec2 at)
{
    // Press and release take a frame each at the same point, so the game sees both. Then 0 to 39
    // more frames run with the finger up.
    Frame(true, at);
    Frame(false, at);
    for (int i = Pick(MOST_FRAMES_AFTER_TAP); i > 0; --i)
        Frame(false, at);
}

void Explorer::TapElsewhere()
{
    // Mostly where no button is (the tap that starts a level), sometimes anywhere at all.
    const glm::vec2 screen = Screen();
    // Braces make C++ evaluate the x draw before the y draw; as plain function arguments their
    // order would be up to the compiler and a seed could play differently.
    glm::vec2 at{Uniform(0.0f, screen.x), Uniform(0.0f, screen.y)};
    const bool anywhere = Pick(10) < 3;
    // Redraws up to eight times while the point hits a button. If all eight do, the ninth point is
    // tapped without a test.
    for (int tries = 0; !anywhere && tries < 8; ++tries) {
        if (!dynamic_cast<platform::Button*>(HandlerAt(at)))
            break;
        at = {Uniform(0.0f, screen.x), Uniform(0.0f, screen.y)};
    }
    Tap(at);
}

bool Explorer::FindDragStart(glm::vec2& at)
{
    const glm::vec2 screen = Screen();
    for (int tries = 0; tries < 8; ++tries) {
        // The point is written even when all tries fail, and Drag() then still drags from the last
        // one, but without announcing the drag to the checker.
        at = {Uniform(0.1f, 0.9f) * screen.x, Uniform(DRAG_AREA_BOTTOM, DRAG_AREA_TOP) * screen.y};
        platform::UiPointerHandler* handler = HandlerAt(at);
        if (!handler || dynamic_cast<platform::OnScreenJoystick*>(handler))
            return true;
    }
    return false;
}

float Explorer::JoystickRange() const
{
    const platform::OnScreenJoystick* joystick = platform::FindObjectOfType<platform::OnScreenJoystick>();
    if (!joystick)
        return Screen().y * 0.06f;
    return joystick->MovementRange * platform::RectTransform::GeometryOf(joystick->Owner()).PixelsPerUnit();
}

void Explorer::Drag()
{
    glm::vec2 start;
    const bool onJoystickArea = FindDragStart(start);
    Character::Character* character = Character::Character::Instance();
    if (character) {
        const platform::ObjectId id = character->Owner().Id();
        // The generation fills the upper 32 bits, so a new character that reuses an old index
        // still gets a different key and the steering drops its old route.
        const std::uint64_t key = (static_cast<std::uint64_t>(id.generation) << 32) | id.index;
        if (key != _steeredCharacter) {
            _steeredCharacter = key;
            _steering.Reset();
        }
    }
    // Half the drags go the way the course goes, so that levels end and the next ones are seen too.
    const bool steered = IsPlaying(character) && Pick(2) == 0;
    const float range = JoystickRange() * Uniform(0.6f, 1.4f);
    const float seconds = Uniform(0.3f, LONGEST_DRAG_SECONDS);
    // Three drags in ten turn once on the way. For the others the turn lies a second past the end,
    // where the loop does not get.
    const float turnAt = Pick(10) < 3 ? Uniform(0.3f, 0.8f) * seconds : seconds + 1.0f;
    float angle = Uniform(0.0f, TWO_PI);
    glm::vec2 direction{std::cos(angle), std::sin(angle)};

    // Frames run inside the loop and may destroy the character, so it is held by a Ref and tested
    // again before each use.
    const platform::Ref<Character::Character> dragged(character);
    if (onJoystickArea)
        _checker.BeginDrag(ReadWithCounters(_successEvents, _failEvents));
    Frame(true, start);
    glm::vec2 at = start;
    for (float t = 0.0f; t < seconds; t += _frameTime) {
        // The window is one frame wide, so a new angle is drawn at the turn and not again in the
        // frames after it.
        if (t >= turnAt && t < turnAt + _frameTime) {
            angle = Uniform(0.0f, TWO_PI);
            direction = {std::cos(angle), std::sin(angle)};
        }
        if (steered && dragged && dragged->IsPlayerControlled() && IsPlaying(dragged.Get())) {
            const CourseSteering::Decision decision = _steering.Decide(*dragged);
            // Leaving the loop leads to the release below, and that release is the launch. A zero
            // direction from the steering keeps the previous one, so the finger goes on pushing.
            if (decision.launch)
                break;
            if (decision.direction != glm::vec2(0.0f))
                direction = decision.direction;
        }
        // Screen right is world +x and screen up world +z: the joystick's axes are the world's.
        _dragDirection = onJoystickArea ? direction : glm::vec2(0.0f);
        at = glm::clamp(start + direction * range, glm::vec2(0.0f), Screen());
        Frame(true, at);
    }
    // Cleared before the release frame, so that frame does not probe for a wall in a direction no
    // longer pushed.
    _dragDirection = glm::vec2(0.0f);
    _checker.EndDrag();
    Frame(false, at);
}

void Explorer::Wait(float seconds)
{
    const glm::vec2 at = platform::Input::PointerPosition();
    for (float t = 0.0f; t < seconds; t += _frameTime)
        Frame(false, at);
}

void Explorer::PauseResume()
{
    // A phone runs no frame while the app is in the background: it may be killed there without a word.
    _runtime.AppPause(true);
    // Read between pause and resume, so the store shows what the pause itself saved, before a
    // later frame can add to it.
    Report(_checker.SavePoint(ReadWithCounters(_successEvents, _failEvents), "app pause"));
    _runtime.AppPause(false);
    Frame(false, platform::Input::PointerPosition());
}

void Explorer::Quit()
{
    _runtime.AppQuit();
    Report(_checker.SavePoint(ReadWithCounters(_successEvents, _failEvents), "quit"));
}

bool Explorer::IsWayBlocked(glm::vec2 direction) const
{
    const Character::Character* c = Character::Character::Instance();
    if (!c || glm::length(direction) < 1e-4f)
        return false;
    const glm::vec3 ahead = glm::normalize(glm::vec3(direction.x, 0.0f, direction.y));
    const platform::SceneObject* ball = c->HeldBall() ? &c->HeldBall()->Owner() : nullptr;
    // Something solid right in front of the character, or of the ball it pushes (which may already press into
    // a wall). The probe clears flat ground under the feet, but meets the side of the ground where a
    // character that slipped off the edge is caught.
    auto solidAt = [&](glm::vec3 center, float radius) {
        for (const platform::Collider* other : platform::Physics::OverlapSphere(center, radius, platform::Physics::ALL_LAYERS, false))
            if (!IsPartOf(other->Owner(), &c->Owner()) && !IsPartOf(other->Owner(), ball))
                return true;
        return false;
    };
    // The probe sphere spans 0.2 to 0.8 above the character's position and 0.1 to 0.7 ahead of it.
    const glm::vec3 body = c->GetTransform().Position() + glm::vec3(0.0f, 0.5f, 0.0f);
    if (solidAt(body + ahead * 0.4f, 0.3f))
        return true;
    if (!ball)
        return false;
    // Takes the scale as the ball's diameter. At scale 1 the probe's centre lies 0.65 ahead of the
    // ball's and reaches 0.45 past its surface.
    const float ballRadius = 0.5f * ball->GetTransform().LossyScale().x;
    glm::vec3 beyondBall = ball->GetTransform().Position() + ahead * (ballRadius + 0.15f);
    // A small ball has a low centre: at height 0.2 the probe would dip 0.1 below the ground and
    // report it as a wall. Raised to the body's height, it stays 0.2 clear.
    beyondBall.y = std::max(beyondBall.y, body.y);
    return solidAt(beyondBall, 0.3f);
}

}  // namespace Rolvand::Scripts::Autoplay
