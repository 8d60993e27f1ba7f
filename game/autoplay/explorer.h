#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "game/autoplay/course_steering.h"
#include "game/autoplay/invariant_checker.h"
#include "platform/base/event.h"
#include "platform/base/log.h"
#include "platform/scene/ref.h"

namespace platform {
class Runtime;
}

namespace Rolvand::Scripts::Autoplay {

// A curious player with one finger, for finding the ways through the game that no test walks. Each step is one
// thing a player does: tap a button that can be tapped now, tap the screen somewhere else, drag the joystick
// (in a random direction, or the way the course goes) for a while and lift, wait, or put the app in the
// background and bring it back. Levels end however they end. After every frame the InvariantChecker reads the
// game and each broken rule is told with the step it happened in.
//
// Requirements:
// - The runtime's start scene has been requested; the content and the store are the caller's.
// - Everything the explorer does reaches the game as pointer input or app pause, resume and quit: it never
//   calls into the game. The same seed, content and store give the same run.
class Explorer {
public:
    // The longest a step lasts (a drag, a wait), and the frames a tap is given to show what it did.
    static constexpr float LONGEST_DRAG_SECONDS = 4.0f;
    static constexpr float LONGEST_WAIT_SECONDS = 4.0f;
    static constexpr int MOST_FRAMES_AFTER_TAP = 40;

    Explorer(platform::Runtime& runtime, std::uint64_t seed, float frameTime = 1.0f / 60.0f);
    ~Explorer();
    Explorer(const Explorer&) = delete;
    Explorer& operator=(const Explorer&) = delete;

    // Runs frames, checked as step 0, until a level's opening screen (the main menu or the progression map)
    // shows; false if none came within `maxFrames`.
    bool WaitForOpeningScreen(int maxFrames);
    // Runs one step (1-based numbers, in order).
    void Step();
    // The app quits, as a player closing it; the last save point is checked.
    void Quit();

    int Steps() const { return _step; }
    int Levels() const { return _checker.Attempts(); }
    int ViolationCount() const { return _violations; }

    // Told of each broken rule, with the step it broke in.
    std::function<void(int step, const Violation&)> OnViolation;
    // Told of each save point (after the game's own saving): what it was, and the level number (1 for the first)
    // and the balance that the game shows then.
    std::function<void(int step, const std::string& what, int level, int coins)> OnSavePoint;

private:
    enum class Action { TapButton, TapElsewhere, Drag, Wait, PauseResume };

    void Frame(bool pressed, glm::vec2 at);
    void Report(const std::vector<Violation>& found);
    Action Choose();
    bool TapButton();
    void Tap(glm::vec2 at);
    void TapElsewhere();
    void Drag();
    void Wait(float seconds);
    void PauseResume();
    bool FindDragStart(glm::vec2& at);
    float JoystickRange() const;
    bool IsWayBlocked(glm::vec2 direction) const;

    // The explorer's own dice, apart from the game's generator.
    std::uint64_t Next();
    float Uniform(float min, float max);
    int Pick(int count);

    platform::Runtime& _runtime;
    float _frameTime;
    std::uint64_t _state;
    InvariantChecker _checker;
    CourseSteering _steering;
    platform::LogCapture _errorLines{platform::LogLevel::Error};
    platform::Subscription _milestones;
    int _successEvents = 0;
    int _failEvents = 0;
    glm::vec2 _dragDirection{0.0f};  // world x, world z; zero when no drag pushes
    std::uint64_t _steeredCharacter = 0;
    int _step = 0;
    int _violations = 0;
};

}  // namespace Rolvand::Scripts::Autoplay
