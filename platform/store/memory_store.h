#pragma once

#include "platform/store/key_value_store.h"

#include <functional>
#include <map>
#include <string>

namespace platform {

// A store that forgets everything when it goes: for tests, and for running when no file can be written.
class MemoryStore final : public KeyValueStore {
public:
    MemoryStore() = default;
    // A store that stands in for a file that could not be had says so through Saving().
    explicit MemoryStore(bool standsInForAFile) : _standsInForAFile(standsInForAFile) {}

    int GetInt(std::string_view key, int defaultValue = 0) const override;
    void SetInt(std::string_view key, int value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    bool Saving() const override { return !_standsInForAFile; }

private:
    bool _standsInForAFile = false;
    std::map<std::string, int, std::less<>> _values;
};

}  // namespace platform
