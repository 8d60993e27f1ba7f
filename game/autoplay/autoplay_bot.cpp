/*
 * Turns the state of the level and its menus into one finger position per call. NextFinger works
 * as a priority ladder: release a pending tap, play a running level, lift a held finger, then deal
 * with a video, the end panels and finally the opening screen; the first step that applies
 * returns. The button finders only look and return null when there is nothing to tap, while Play,
 * Lift and Tap change `_finger`, which keeps its last position between calls. Because the tap,
 * pause and steering state advances with each call, there must be exactly one call per frame.
 */
#include "game/autoplay/autoplay_bot.h"

#include <algorithm>

#include "game/player/character.h"
#include "game/ui/ui_main_menu.h"
#include "game/ui/ui_manager_lumo.h"
#include "platform/input/input.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/on_screen_joystick.h"
#include "platform/ui/rect_transform.h"

namespace Rolvand::Scripts::Autoplay {
namespace {

// Where a thumb rests on the joystick's area: the middle, a little above its lower edge.
constexpr float JOYSTICK_REST_HEIGHT = 0.35f;
// Places tried in turn for the tap that leaves the opening menu, as fractions of the screen.
constexpr glm::vec2 OPENING_TAPS[] = {{0.5f, 0.2f}, {0.5f, 0.35f}, {0.3f, 0.25f}, {0.7f, 0.25f}, {0.5f, 0.5f}};

glm::vec2 Screen() { return {static_cast<float>(platform::Input::ScreenWidth()), static_cast<float>(platform::Input::ScreenHeight())}; }

bool IsShownButton(const platform::SceneObject* object)
{
    // The order lets callers pass null. Requiring a RectTransform here is what allows CenterOf to
    // dereference it without a test.
    if (!object || !object->ActiveInHierarchy())
        return false;
    const platform::Button* button = object->GetComponent<platform::Button>();
    return button && button->IsInteractable() && object->GetComponent<platform::RectTransform>();
}

glm::vec2 CenterOf(const platform::SceneObject& object)
{
    return object.GetComponent<platform::RectTransform>()->ScreenRect().Center();
}

}  // namespace

AutoplayBot::Finger AutoplayBot::NextFinger()
{
    // Counts down during play as well, but only taps wait for it. A release sets 20, so the
    // twentieth call after it brings the count to 0 and may already tap.
    if (_pauseFrames > 0)
        --_pauseFrames;
    // Comes before every other decision, so a level starting or a panel closing between the two
    // frames cannot turn a tap into a drag.
    if (_tapping) {
        _tapping = false;
        _pauseFrames = TAP_PAUSE_FRAMES;
        _finger.pressed = false;
        return _finger;
    }

    Character::Character* character = Character::Character::Instance();
    // A new character means a new course: the route, timers and detours remembered for the old one
    // must not steer it.
    if (character != _character.Get()) {
        _character = character;
        _steering.Reset();
    }
    if (character && character->IsLevelStarted() && !character->IsLevelCompleted() && !character->IsDead())
        return Play(*character);

    // The finger may still be down from steering when the level ends. It spends one frame coming
    // up where it is, and the next call looks at the panels.
    if (_finger.pressed)
        return Lift();
    glm::vec2 closeAt;
    // Asked before the panels, so nothing else is tapped while a video shows, even when a panel
    // behind it is still active.
    if (WatchVideo(closeAt))
        return _pauseFrames > 0 || closeAt.x < 0.0f ? _finger : Tap(closeAt);
    const UI::UIManagerLumo* ui = UI::UIManagerLumo::Instance();
    if (_pauseFrames > 0 || !ui)
        return _finger;
    if (const platform::SceneObject* button = ContinueButton(*ui))
        return Tap(CenterOf(*button));
    // When no rewarded button is shown, control falls through to the decline button below.
    if (_passLostLevel)
        if (const platform::SceneObject* button = RewardedButton(*ui))
            return Tap(CenterOf(*button));
    if (const platform::SceneObject* button = DeclineButton(*ui))
        return Tap(CenterOf(*button));
    glm::vec2 at;
    if (character && !character->IsLevelStarted() && IsOpeningScreen(*ui) && EmptyScreenPoint(at))
        return Tap(at);
    return _finger;
}

AutoplayBot::Finger AutoplayBot::Play(const Character::Character& character)
{
    // Knocked down, the character takes no steering; the finger waits where it is.
    if (!character.IsPlayerControlled())
        return _finger;
    const CourseSteering::Decision decision = _steering.Decide(character);
    // A launch needs a finger that is down. After the lift, the next call puts it back at the
    // anchor, and dragging resumes one call later.
    if (_finger.pressed && decision.launch)
        return Lift();

    glm::vec2 anchor;
    float range = 0.0f;
    JoystickPlace(anchor, range);
    if (!_finger.pressed) {
        // Later drags are measured from this point, not from an anchor computed afresh each frame.
        _pressedAt = anchor;
        _finger = {true, anchor};
        return _finger;
    }
    const glm::vec2 screen = Screen();
    // With a range of 100 pixels, a press at (540, 300) and direction (1, 0), the finger goes to
    // about (650, 300). A zero direction brings it back to the press point, which centres the
    // stick.
    _finger.position = glm::clamp(_pressedAt + decision.direction * range * DRAG_BEYOND_RANGE, glm::vec2(0.0f), screen);
    return _finger;
}

AutoplayBot::Finger AutoplayBot::Lift()
{
    _finger.pressed = false;
    return _finger;
}

AutoplayBot::Finger AutoplayBot::Tap(glm::vec2 at)
{
    _finger = {true, at};
    // Leaves the release to the next NextFinger call, which also starts the pause.
    _tapping = true;
    return _finger;
}

platform::SceneObject* AutoplayBot::ContinueButton(const UI::UIManagerLumo& ui) const
{
    platform::SceneObject* panel = ui.LevelCompletePanel.Get();
    if (!panel || !panel->ActiveInHierarchy())
        return nullptr;
    // A button found by name settles the matter: while it is hidden or not interactable the bot
    // waits and does not try the panel's other buttons.
    if (platform::Transform* named = panel->GetTransform().Find("ContinueButton"))
        return IsShownButton(&named->Owner()) ? &named->Owner() : nullptr;
    // A panel laid out without that name: its one button that is not the gift box's.
    for (platform::Button* button : panel->GetComponentsInChildren<platform::Button>()) {
        platform::SceneObject& o = button->Owner();
        if (IsShownButton(&o) && (!ui.OpenGiftBoxButton || &ui.OpenGiftBoxButton->Owner() != &o))
            return &o;
    }
    return nullptr;
}

platform::SceneObject* AutoplayBot::DeclineButton(const UI::UIManagerLumo& ui) const
{
    const platform::SceneObject* panel = ui.LevelFailedPanel.Get();
    if (!panel || !panel->ActiveInHierarchy())
        return nullptr;
    platform::SceneObject* button = ui.noThanksButton.Get();
    return IsShownButton(button) ? button : nullptr;
}

platform::SceneObject* AutoplayBot::RewardedButton(const UI::UIManagerLumo& ui) const
{
    const platform::SceneObject* panel = ui.LevelFailedPanel.Get();
    // The button reference is tested before its owner is taken, since IsShownButton can only check
    // the object it is given.
    if (!panel || !panel->ActiveInHierarchy() || !ui.rewardedButton)
        return nullptr;
    platform::SceneObject* button = &ui.rewardedButton->Owner();
    return IsShownButton(button) ? button : nullptr;
}

// A rewarded video on the screen: true while it shows. Once its progress bar is full the close button is
// where the finger goes (`closeAt`); before that `closeAt` is negative and the finger waits.
bool AutoplayBot::WatchVideo(glm::vec2& closeAt) const
{
    const platform::SceneObject* video = platform::FindObject("AdPlaceholder");
    if (!video)
        return false;
    closeAt = glm::vec2(-1.0f);
    const platform::Transform* bar = video->GetTransform().Find("Backdrop/Progress/Watched");
    const platform::Transform* close = video->GetTransform().Find("Backdrop/Close");
    const platform::Image* watched = bar ? bar->Owner().GetComponent<platform::Image>() : nullptr;
    // A missing bar, image or close button leaves `closeAt` negative, so the caller keeps waiting.
    if (close && watched && watched->FillAmount >= 1.0f && close->Owner().GetComponent<platform::RectTransform>())
        closeAt = CenterOf(close->Owner());
    return true;
}

bool AutoplayBot::IsOpeningScreen(const UI::UIManagerLumo& ui) const
{
    const platform::SceneObject* shown = ui.CurrentPanel();
    // An active panel is not enough: it must be the current one, and either the main menu or the
    // progression map.
    return shown && shown->ActiveInHierarchy() && (shown == ui.MainMenu.Get() || shown == ui.ProgressionMapPanel.Get());
}

// A point where a tap meets no button: the opening menu takes a tap there as the start of the level.
bool AutoplayBot::EmptyScreenPoint(glm::vec2& at) const
{
    const platform::EventSystem* events = platform::EventSystem::Current();
    // On a 1080 by 1920 screen the first try is (540, 384). If every point meets a button, `at`
    // stays unset and the bot tries again next frame.
    for (const glm::vec2 fraction : OPENING_TAPS) {
        const glm::vec2 p = fraction * Screen();
        const platform::SceneObject* hit = events ? events->Raycast(p) : nullptr;
        bool onButton = false;
        // The hit may be a label or icon inside a button, so its parents are checked too. Without
        // an event system or a hit, the loop does not run and the point counts as empty.
        for (const platform::Transform* t = hit ? &hit->GetTransform() : nullptr; t && !onButton; t = t->Parent())
            onButton = t->Owner().GetComponent<platform::Button>() ||
                       t->Owner().CompareTag(UI::UIMainMenu::MARKET_BUTTON_TAG);
        if (!onButton) {
            at = p;
            return true;
        }
    }
    return false;
}

void AutoplayBot::JoystickPlace(glm::vec2& anchor, float& range) const
{
    const glm::vec2 screen = Screen();
    // Fallback values for when no joystick is found: on a 1000 by 2000 screen, a press at (500,
    // 400) with a range of 120 pixels.
    anchor = {screen.x * 0.5f, screen.y * 0.2f};
    range = screen.y * 0.06f;
    const platform::OnScreenJoystick* joystick = platform::FindObjectOfType<platform::OnScreenJoystick>();
    if (!joystick)
        return;
    const platform::SceneObject& area = joystick->Owner();
    if (const platform::RectTransform* rect = area.GetComponent<platform::RectTransform>()) {
        const platform::Rect r = rect->ScreenRect();
        anchor = {r.Center().x, r.min.y + r.Height() * JOYSTICK_REST_HEIGHT};
    }
    // The joystick's range is scaled to screen pixels, the unit of finger positions.
    range = joystick->MovementRange * platform::RectTransform::GeometryOf(area).PixelsPerUnit();
}

}  // namespace Rolvand::Scripts::Autoplay
