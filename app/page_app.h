#pragma once

#include <memory>

namespace rolvand::app {

struct Session;

// The browser build's game: the window loop driven by the page's animation frames. Returns at once (the page
// goes on running the loop); the session lives as long as the page.
//
// Requirements:
// - The page sizes the canvas's drawing buffer (its layout, the capped pixel ratio); every frame draws at that
//   size and maps the pointer to it.
// - The store's file lives in IndexedDB through emscripten's IDBFS: after every frame in which the store
//   committed a write, and when the page pauses, the page is asked to copy it there (Module.rolvandSaveStore).
// - The page reports going to the background and back through rolvand_page_pause (visibilitychange,
//   pagehide): the game gets AppPause as on a phone.
int RunPage(std::unique_ptr<Session> session);

}  // namespace rolvand::app
