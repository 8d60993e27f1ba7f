/*
 * Runs the game in an SDL window, one Step per frame. Open starts SDL, makes the window and
 * context and starts the clock; each Step then drains the event queue, feeds the pointer, measures
 * the elapsed time, runs the runtime's frame and swaps buffers. Everything shared between calls
 * sits in State, including the open and closed flags that decide whether Step does anything. Close
 * must run while the context still exists, which the destructor sees to. RunWindow is the desktop
 * loop around the same calls.
 */
#include "app/window_app.h"

#include <SDL2/SDL.h>

#include <string>

#include "platform/graphics/renderer.h"
#include "platform/input/input.h"
#include "platform/input/touch_pointer.h"
#include "platform/base/log.h"
#include "platform/runtime/runtime.h"

namespace rolvand::app {
namespace {

// Tears down in reverse order of creation: the context before the window it belongs to, and SDL
// itself last. The null checks cover an Open that failed halfway.
struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ~Window()
    {
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

#ifdef __EMSCRIPTEN__
// A phone browser without a GPU draws in software, where multisampling costs more than it shows.
constexpr int SAMPLE_CHOICES[] = {0};
#else
constexpr int SAMPLE_CHOICES[] = {4, 0};
#endif

bool MakeWindow(Window& w, const WindowOptions& options, bool resizable)
{
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (resizable ? SDL_WINDOW_RESIZABLE : 0);
    // Multisampling first; a driver without it still gets a window.
    for (int samples : SAMPLE_CHOICES) {
        // SDL reads these attributes when the window and context are created, so they are set
        // before each attempt.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        w.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
            options.width, options.height, flags);
        if (w.window && (w.context = SDL_GL_CreateContext(w.window)))
            return true;
        // The sample count is fixed with the window, so a window whose context failed is thrown
        // away and not reused for the next choice. Clearing the pointer keeps the destructor from
        // destroying it twice.
        if (w.window)
            SDL_DestroyWindow(w.window);
        w.window = nullptr;
    }
    platform::Log::Error(std::string("No window with an OpenGL ES 3.0 context: ") + SDL_GetError());
    return false;
}

// Window points to drawable pixels from the bottom-left.
glm::vec2 ToPixels(SDL_Window* window, float x, float y)
{
    int pointsW = 1, pointsH = 1, pixelsW = 1, pixelsH = 1;
    SDL_GetWindowSize(window, &pointsW, &pointsH);
    SDL_GL_GetDrawableSize(window, &pixelsW, &pixelsH);
    // On a high-DPI screen the two sizes differ. With a 540 x 960 point window drawn at 1080 x
    // 1920, both scales are 2 and a click at (100, 200) becomes (200, 1920 - 400) = (200, 1520).
    // The max keeps a zero-sized window from dividing by zero.
    const float sx = static_cast<float>(pixelsW) / static_cast<float>(std::max(pointsW, 1));
    const float sy = static_cast<float>(pixelsH) / static_cast<float>(std::max(pointsH, 1));
    return {x * sx, static_cast<float>(pixelsH) - y * sy};
}

// SDL gives finger positions as fractions of the window from the top-left, so no point size is
// needed. At 1080 x 1920, (0.25, 0.25) becomes (270, 1440).
glm::vec2 TouchToPixels(SDL_Window* window, float nx, float ny)
{
    int pixelsW = 1, pixelsH = 1;
    SDL_GL_GetDrawableSize(window, &pixelsW, &pixelsH);
    return {nx * static_cast<float>(pixelsW), (1.0f - ny) * static_cast<float>(pixelsH)};
}

}  // namespace

// Holds the runtime and its renderer by reference, so the runtime must outlive the loop, whose
// destructor still calls both through Close.
struct WindowLoop::State {
    explicit State(platform::Runtime& r) : runtime(r), renderer(r.Service<platform::Renderer>()) {}
    platform::Runtime& runtime;
    platform::Renderer& renderer;
    Window window;
    platform::TouchPointer touch;
    bool mouseDown = false;
    bool paused = false;
    bool open = false;
    bool closed = false;
    int frame = 0;
    Uint64 last = 0;
};

WindowLoop::WindowLoop(platform::Runtime& runtime) : _state(std::make_unique<State>(runtime)) {}

WindowLoop::~WindowLoop() { Close(); }

bool WindowLoop::Open(const WindowOptions& options, bool resizable)
{
    // The mouse and the touch screen are told apart here; SDL's stand-ins for each other would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        platform::Log::Error(std::string("SDL could not start its video: ") + SDL_GetError());
        return false;
    }
    if (!MakeWindow(_state->window, options, resizable))
        return false;
    // Needs a current context, which SDL_GL_CreateContext has left in place. A refusal costs the
    // pacing but does not stop the game.
    if (SDL_GL_SetSwapInterval(1) != 0)
        platform::Log::Warning("No vsync on this display; frames run as fast as they are drawn");
    if (_state->runtime.Headless())
        platform::Log::Warning("The runtime is headless; the window draws each frame after it has run");
    _state->open = true;
    _state->last = SDL_GetPerformanceCounter();
    return true;
}

bool WindowLoop::Paused() const { return _state->paused; }

void WindowLoop::SetPaused(bool pause)
{
    State& s = *_state;
    // Minimising can send both a focus loss and a minimise event; the second finds the state
    // unchanged, so AppPause is called once per change.
    if (pause == s.paused)
        return;
    s.paused = pause;
    if (pause) {
        // A finger or button held while the window goes away would otherwise never come up.
        s.touch.Cancel();
        // There is no event to take a position from, so the release is fed where the pointer last
        // was.
        if (s.mouseDown)
            platform::Input::Feed(false, platform::Input::PointerPosition());
        s.mouseDown = false;
    }
    s.runtime.AppPause(pause);
}

bool WindowLoop::Step()
{
    State& s = *_state;
    if (!s.open || s.closed)
        return false;
    SDL_Window* window = s.window.window;
    SDL_Event e;
    // The whole queue is drained before the frame, so the game sees the latest input. A quit does
    // not cut the draining short; the check after the loop then ends the step without running a
    // frame.
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            s.closed = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                SetPaused(true);
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED)
                SetPaused(false);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                s.mouseDown = e.type == SDL_MOUSEBUTTONDOWN;
                platform::Input::Feed(s.mouseDown,
                    ToPixels(window, static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            }
            break;
        case SDL_MOUSEMOTION:
            // While a finger is the pointer, mouse movement is ignored so that it cannot pull the
            // pointer away. Otherwise the held state goes along with each move, which keeps a drag
            // pressed.
            if (e.motion.which != SDL_TOUCH_MOUSEID && !s.touch.HasPointer())
                platform::Input::Feed(s.mouseDown,
                    ToPixels(window, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_FINGERDOWN:
            s.touch.FingerDown(e.tfinger.fingerId, TouchToPixels(window, e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            s.touch.FingerMoved(e.tfinger.fingerId, TouchToPixels(window, e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            s.touch.FingerUp(e.tfinger.fingerId, TouchToPixels(window, e.tfinger.x, e.tfinger.y));
            break;
        default:
            break;
        }
    }
    if (s.closed)
        return false;

    // Asked for every frame, after the events, so a resize takes effect in the very next picture.
    int drawableW = 0, drawableH = 0;
    SDL_GL_GetDrawableSize(window, &drawableW, &drawableH);
    s.renderer.SetTarget(0, drawableW, drawableH);

    const Uint64 now = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const float dt = static_cast<float>(static_cast<double>(now - s.last) / frequency);
    s.last = now;
    // The first frame gets a fixed 1/60 s, since its measured time would be the gap between Open
    // and the first Step, however long that was. Later frames get the time since the previous Step
    // took its reading: 20 ms apart gives 0.02.
    s.runtime.Frame(s.frame == 0 ? 1.0f / 60.0f : dt);
    ++s.frame;
    // A headless runtime does not draw in its own frame, so the picture is drawn here, before the
    // swap shows it.
    if (s.runtime.Headless())
        s.renderer.RenderFrame();
    SDL_GL_SwapWindow(window);
    return true;
}

void WindowLoop::Close()
{
    State& s = *_state;
    if (!s.open)
        return;
    // Cleared first, so a second call, such as the destructor's after an explicit Close, returns
    // early and AppQuit is not repeated. The GPU objects go last here, with the context still
    // alive until State is destroyed.
    s.open = false;
    s.runtime.AppQuit();
    s.renderer.ReleaseGpu();
}

int RunWindow(platform::Runtime& runtime, const WindowOptions& options)
{
    WindowLoop loop(runtime);
    if (!loop.Open(options))
        return 1;
    // With maxFrames at 3, frames 0, 1 and 2 run; with 0 the loop ends when Step returns false.
    for (int frame = 0; options.maxFrames == 0 || frame < options.maxFrames; ++frame)
        if (!loop.Step())
            break;
    loop.Close();
    return 0;
}

}  // namespace rolvand::app
