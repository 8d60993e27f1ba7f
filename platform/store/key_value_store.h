#pragma once

#include <string_view>

namespace platform {

// Integers by key, kept between runs of the game. Main thread only.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
    // A key set to any value, the default included, exists from then on.
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;

    // Makes everything written so far safe against the power going, without making the caller wait where the
    // store can do it on a thread of its own, and tries again any write the disk refused. The runtime calls it
    // when the app pauses and quits, the game when a level ends.
    virtual void Sync() {}
    // False while some value the game holds is not in the file (a full disk, a read-only file, no file at all):
    // the player should be told that progress is not being saved.
    virtual bool Saving() const { return true; }
};

}  // namespace platform
