/*
 * Hands out the store last set, or else a MemoryStore that is built on first use and lasts for the
 * process.
 */
#include "platform/store/store.h"

#include "platform/store/memory_store.h"

namespace platform {
namespace {

KeyValueStore* g_current = nullptr;

MemoryStore& Fallback()
{
    static MemoryStore fallback;
    return fallback;
}

}  // namespace

KeyValueStore& Store::Current() { return g_current != nullptr ? *g_current : Fallback(); }

void Store::SetCurrent(KeyValueStore* store) { g_current = store; }

}  // namespace platform
