#include "app/page_app.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/session.h"
#include "app/window_app.h"
#include "game/player/ball.h"
#include "game/player/character.h"
#include "platform/content/field_access.h"
#include "platform/graphics/offscreen_target.h"
#include "platform/graphics/renderer.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/store/sqlite_store.h"

namespace rolvand::app {
namespace {

struct Page {
    explicit Page(std::unique_ptr<Session> s) : session(std::move(s)), loop(session->runtime) {}
    std::unique_ptr<Session> session;
    WindowLoop loop;
    std::uint64_t savedCommits = 0;
    std::int64_t frames = 0;
    std::string screenshot;  // asked for: written after the next frame is drawn
};

Page* g_page = nullptr;
constexpr int SHADOW_MAP_SIZE = 1024;

void SaveStore(Page& page, bool always)
{
    const auto* file = dynamic_cast<const platform::SqliteStore*>(page.session->store.get());
    if (!file || (!always && file->Commits() == page.savedCommits))
        return;
    page.savedCommits = file->Commits();
    EM_ASM({
        if (Module.rolvandSaveStore)
            Module.rolvandSaveStore();
    });
}

// The picture the page shows, read from its own framebuffer (the browser's EGL has no offscreen surface)
// right after the frame is drawn, before the browser presents and clears it.
void WriteScreenshot(Page& page)
{
    const std::string path = std::exchange(page.screenshot, {});
    int width = 0, height = 0;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    const bool written = width > 0 && height > 0 &&
        platform::WritePng(path, width, height, platform::ReadFramebufferPixels(0, width, height));
    EM_ASM({ Module.rolvandScreenshotDone(UTF8ToString($0), $1); }, path.c_str(), written ? 1 : 0);
}

void Frame()
{
    g_page->loop.Step();
    if (!g_page->screenshot.empty())
        WriteScreenshot(*g_page);
    SaveStore(*g_page, false);
    if (++g_page->frames == 1) {
        // Milliseconds since navigation began, for whoever measures the page's start.
        EM_ASM({ Module.rolvandFirstFrame = performance.now(); });
    }
}

nlohmann::json Position(const platform::Transform& t)
{
    const glm::vec3 p = t.Position();
    return {p.x, p.y, p.z};
}

}  // namespace

int RunPage(std::unique_ptr<Session> session)
{
    g_page = new Page(std::move(session));  // lives as long as the page
    // A phone's browser may draw in software (no GPU, or one it does not trust): a 2048-pixel shadow map
    // would fill eight times the pixels of the screen every frame. A quarter of that still reads well.
    g_page->session->runtime.Service<platform::Renderer>().SetShadowMapSize(SHADOW_MAP_SIZE);
    WindowOptions options;
    if (!g_page->loop.Open(options, false))
        return 1;
    emscripten_set_main_loop(Frame, 0, 0);
    EM_ASM({
        if (Module.rolvandStarted)
            Module.rolvandStarted();
    });
    return 0;
}

}  // namespace rolvand::app

extern "C" EMSCRIPTEN_KEEPALIVE void rolvand_page_pause(int paused)
{
    using rolvand::app::g_page;
    if (!g_page)
        return;
    g_page->loop.SetPaused(paused != 0);
    rolvand::app::SaveStore(*g_page, paused != 0);
}

// Asks for a PNG of the next frame at `path` (in the page's file system); Module.rolvandScreenshotDone(path,
// written) follows once it is there.
extern "C" EMSCRIPTEN_KEEPALIVE void rolvand_page_screenshot(const char* path)
{
    if (rolvand::app::g_page && path && *path)
        rolvand::app::g_page->screenshot = path;
}

// What a player would see, as JSON, for the page's own tests and for a person at the browser's console:
// frames drawn, the scene, whether the level runs, the character, the balls in play and the saved progress.
extern "C" EMSCRIPTEN_KEEPALIVE const char* rolvand_page_state()
{
    using rolvand::app::g_page;
    static std::string text;
    nlohmann::json state;
    if (g_page) {
        namespace Game = Rolvand::Scripts;
        state["frames"] = g_page->frames;
        state["paused"] = g_page->loop.Paused();
        state["scene"] = platform::World::Current().ActiveScene().Name();
        if (Game::Character::Character* c = Game::Character::Character::Instance()) {
            state["levelStarted"] = c->IsLevelStarted();
            state["dead"] = c->IsDead();
            state["character"] = rolvand::app::Position(c->GetTransform());
            state["holdsBall"] = c->HeldBall() != nullptr;
        }
        nlohmann::json balls = nlohmann::json::array();
        for (Game::InGame::Ball* ball : platform::FindObjectsOfType<Game::InGame::Ball>())
            balls.push_back(rolvand::app::Position(ball->GetTransform()));
        state["balls"] = balls;
        // Buttons that take a finger now, with their middles in drawing-buffer pixels from the bottom-left.
        nlohmann::json buttons = nlohmann::json::array();
        for (platform::Button* button : platform::FindObjectsOfType<platform::Button>()) {
            const auto* rect = button->GetComponent<platform::RectTransform>();
            if (!rect || !button->IsInteractable())
                continue;
            const glm::vec2 at = rect->ScreenRect().Center();
            buttons.push_back({{"path", platform::PathOf(button->Owner())}, {"x", at.x}, {"y", at.y}});
        }
        state["buttons"] = buttons;
        const platform::KeyValueStore& store = *g_page->session->store;
        state["level"] = store.GetInt("Level", 0);
        state["coins"] = store.GetInt("Coin", 0);
    }
    text = state.dump();
    return text.c_str();
}
