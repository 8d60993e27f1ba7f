#pragma once

#include <glm/vec2.hpp>

namespace platform {

// The primary pointer: the left mouse button, or the first finger on a touch screen.
// Positions are pixels from the bottom-left corner of the screen, x to the right and y upwards.
//
// Per frame: PointerDown() is true in the frame the pointer went down, PointerUp() in the frame it went up,
// PointerHeld() from the frame it went down up to, but not including, the frame it went up.
// The window (or a test) feeds raw samples with Feed(); the runtime latches them once per frame with
// BeginFrame(), so every reader in a frame sees the same answers.
class Input {
public:
    static bool PointerDown();
    static bool PointerHeld();
    static bool PointerUp();
    static glm::vec2 PointerPosition();

    static int ScreenWidth();
    static int ScreenHeight();
    static void SetScreenSize(int width, int height);

    // With multi-touch off only the first finger is followed; the game switches it off.
    static bool MultiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

    // Raw state from the window or a scripted pointer: whether the pointer is pressed now and where.
    // A press and release between two frames still reaches the readers as one down frame and one up frame.
    static void Feed(bool pressed, glm::vec2 position);

    // Called by the runtime at the start of every frame.
    static void BeginFrame();

    // Forgets every press (a new runtime, a test).
    static void Reset();
};

}  // namespace platform
