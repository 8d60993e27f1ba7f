#include "app/page_app.h"

#include <emscripten.h>

#include <cstdint>

#include "app/session.h"
#include "app/window_app.h"
#include "platform/store/sqlite_store.h"

namespace rolvand::app {
namespace {

struct Page {
    explicit Page(std::unique_ptr<Session> s) : session(std::move(s)), loop(session->runtime) {}
    std::unique_ptr<Session> session;
    WindowLoop loop;
    std::uint64_t savedCommits = 0;
};

Page* g_page = nullptr;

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

void Frame()
{
    g_page->loop.Step();
    SaveStore(*g_page, false);
}

}  // namespace

int RunPage(std::unique_ptr<Session> session)
{
    g_page = new Page(std::move(session));  // lives as long as the page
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
