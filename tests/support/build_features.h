#pragma once

#include <gtest/gtest.h>

#include "platform/base/threads.h"

// Tests of what only some builds can do skip themselves elsewhere, saying why. The browser build runs its
// tests under node: one thread, no fork, no second process.
#define ROLVAND_SKIP_WITHOUT_THREADS()                                                                        \
    if (!platform::THREADS_AVAILABLE)                                                                         \
    GTEST_SKIP() << "this build has no threads"

#ifdef __EMSCRIPTEN__
#define ROLVAND_SKIP_WITHOUT_PROCESSES() GTEST_SKIP() << "this build cannot fork or start another process"
#define ROLVAND_SKIP_WITHOUT_FILE_SIZE_LIMITS() GTEST_SKIP() << "this build cannot limit file sizes (setrlimit)"
#else
#define ROLVAND_SKIP_WITHOUT_PROCESSES() static_cast<void>(0)
#define ROLVAND_SKIP_WITHOUT_FILE_SIZE_LIMITS() static_cast<void>(0)
#endif
