#include "platform/input/input.h"

namespace platform {
namespace {

struct PointerState {
    // What the window reported since the last frame.
    bool pressedNow = false;
    bool pressSeen = false;    // went down at least once since the last frame
    bool releaseSeen = false;  // went up at least once since the last frame
    bool pendingUp = false;    // the up frame of a tap shown as down in the last frame
    bool pendingDown = false;  // the down frame of a press that followed a release
    glm::vec2 position{0.0f};

    // What readers see in this frame.
    bool down = false;
    bool held = false;
    bool up = false;
    glm::vec2 framePosition{0.0f};

    int width = 1080;
    int height = 1920;
    bool multiTouch = true;
};

PointerState g_pointer;

}  // namespace

bool Input::PointerDown() { return g_pointer.down; }
bool Input::PointerHeld() { return g_pointer.held; }
bool Input::PointerUp() { return g_pointer.up; }
glm::vec2 Input::PointerPosition() { return g_pointer.framePosition; }

int Input::ScreenWidth() { return g_pointer.width; }
int Input::ScreenHeight() { return g_pointer.height; }

void Input::SetScreenSize(int width, int height)
{
    g_pointer.width = width;
    g_pointer.height = height;
}

bool Input::MultiTouchEnabled() { return g_pointer.multiTouch; }
void Input::SetMultiTouchEnabled(bool enabled) { g_pointer.multiTouch = enabled; }

void Input::Feed(bool pressed, glm::vec2 position)
{
    if (pressed && !g_pointer.pressedNow)
        g_pointer.pressSeen = true;
    if (!pressed && g_pointer.pressedNow)
        g_pointer.releaseSeen = true;
    g_pointer.pressedNow = pressed;
    g_pointer.position = position;
}

void Input::BeginFrame()
{
    // A press and release that both fall between two frames still show as a down frame followed by an up
    // frame, and a release followed by a new press as an up frame followed by a down frame: no tap is lost.
    PointerState& p = g_pointer;
    p.framePosition = p.position;
    p.down = p.up = false;
    if (!p.held) {
        if (p.pressSeen || p.pressedNow || p.pendingDown) {
            p.down = p.held = true;
            p.pendingDown = false;
            p.pendingUp = !p.pressedNow;
        }
    } else if (p.pendingUp || p.releaseSeen || !p.pressedNow) {
        p.up = true;
        p.held = p.pendingUp = false;
        p.pendingDown = p.pressedNow;
    }
    p.pressSeen = p.releaseSeen = false;
}

void Input::Reset()
{
    const int w = g_pointer.width, h = g_pointer.height;
    g_pointer = PointerState{};
    g_pointer.width = w;
    g_pointer.height = h;
}

}  // namespace platform
