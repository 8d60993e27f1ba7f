#pragma once

#include <glm/vec2.hpp>

#include "game/autoplay/course_steering.h"
#include "platform/scene/ref.h"

namespace platform {
class SceneObject;
}

namespace Rolvand::Scripts::Character {
class Character;
}

namespace Rolvand::Scripts::UI {
class UIManagerLumo;
}

namespace Rolvand::Scripts::Autoplay {

// A player's one finger. Before every frame it looks at the screen and the level and says where the finger is:
// a tap on empty screen leaves the opening menu, a held finger dragged from where it went down works the
// joystick (screen right is world +x, screen up world +z), lifting it launches the ball, and the level-end
// panels are answered by tapping their buttons: continue after a win, the decline button (a retry) after a
// loss, or, once told to give a level up, the rewarded video, which it watches to the end and closes. It never
// calls into the game: what it does reaches the game as pointer input only.
//
// Requirements:
// - Call NextFinger() once before each frame and feed the answer to platform::Input before Runtime::Frame.
// - A tap is one frame down and one frame up at the same point; a finger held on the course comes up before
//   anything is tapped, so a release never lands on a button by accident.
class AutoplayBot {
public:
    struct Finger {
        bool pressed = false;
        glm::vec2 position{0.0f};  // pixels from the bottom-left of the screen
    };

    // Frames between two taps, so that a panel's button is not tapped again while its scene is loading.
    static constexpr int TAP_PAUSE_FRAMES = 20;
    // The finger is dragged this far past the joystick's range, so the stick is surely at full tilt.
    static constexpr float DRAG_BEYOND_RANGE = 1.1f;

    Finger NextFinger();
    // While set, a level-failed panel is answered with the rewarded video (which passes the level), not a
    // retry; without a video to show the bot retries and asks again at the next loss.
    void PassLostLevel(bool pass) { _passLostLevel = pass; }

private:
    Finger Play(const Character::Character& character);
    Finger Lift();
    Finger Tap(glm::vec2 at);
    platform::SceneObject* ContinueButton(const UI::UIManagerLumo& ui) const;
    platform::SceneObject* DeclineButton(const UI::UIManagerLumo& ui) const;
    platform::SceneObject* RewardedButton(const UI::UIManagerLumo& ui) const;
    bool WatchVideo(glm::vec2& closeAt) const;
    bool IsOpeningScreen(const UI::UIManagerLumo& ui) const;
    bool EmptyScreenPoint(glm::vec2& at) const;
    void JoystickPlace(glm::vec2& anchor, float& range) const;

    CourseSteering _steering;
    platform::Ref<Character::Character> _character;
    Finger _finger;
    glm::vec2 _pressedAt{0.0f};
    bool _tapping = false;
    int _pauseFrames = 0;
    bool _passLostLevel = false;
};

}  // namespace Rolvand::Scripts::Autoplay
