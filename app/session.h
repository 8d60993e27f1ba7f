#pragma once

#include <memory>
#include <string>

#include "platform/content/content_database.h"
#include "platform/runtime/runtime.h"
#include "platform/store/key_value_store.h"
#include "platform/store/store.h"

namespace rolvand::app {

// What one run of the game owns. The browser's page keeps it after main has returned, for its main loop.
struct Session {
    Session(const platform::RuntimeSettings& settings, const std::string& contentDir)
        : runtime(settings), content(contentDir)
    {
    }
    ~Session() { platform::Store::SetCurrent(nullptr); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    platform::Runtime runtime;
    platform::ContentDatabase content;
    std::unique_ptr<platform::KeyValueStore> store;
};

}  // namespace rolvand::app
