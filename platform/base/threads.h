#pragma once

namespace platform {

// Whether this build may start threads. The browser build has none: a page on a static host cannot send the
// cross-origin isolation headers that shared memory needs, so everything runs on the page's main thread.
#ifdef __EMSCRIPTEN__
inline constexpr bool THREADS_AVAILABLE = false;
#else
inline constexpr bool THREADS_AVAILABLE = true;
#endif

}  // namespace platform
