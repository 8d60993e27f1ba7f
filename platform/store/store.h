#pragma once

#include "platform/store/key_value_store.h"

namespace platform {

// The store the game reads and writes. The program sets its file store at start-up and tests set a MemoryStore;
// until then, and after SetCurrent(nullptr), a process-wide MemoryStore stands in, so code that runs before
// start-up finishes (or in a tool that never opens a file) still has somewhere to keep its values.
class Store {
public:
    static KeyValueStore& Current();
    // The store is not owned: whoever sets it keeps it alive until it is replaced or cleared.
    static void SetCurrent(KeyValueStore* store);
};

}  // namespace platform
