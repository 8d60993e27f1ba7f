/*
 * Keeps integers in one in-memory map that every call reads or changes directly, without locking.
 */
#include "platform/store/memory_store.h"

namespace platform {

int MemoryStore::GetInt(std::string_view key, int defaultValue) const
{
    auto found = _values.find(key);
    return found != _values.end() ? found->second : defaultValue;
}

void MemoryStore::SetInt(std::string_view key, int value)
{
    // The map's transparent comparison takes the view as it is, so only a new key allocates a
    // string.
    auto found = _values.find(key);
    if (found != _values.end())
        found->second = value;
    else
        _values.emplace(std::string(key), value);
}

bool MemoryStore::HasKey(std::string_view key) const { return _values.find(key) != _values.end(); }

void MemoryStore::DeleteKey(std::string_view key)
{
    auto found = _values.find(key);
    // Erasing end() is undefined, so an absent key changes nothing.
    if (found != _values.end())
        _values.erase(found);
}

void MemoryStore::DeleteAll() { _values.clear(); }

}  // namespace platform
