#pragma once

#include <string>

namespace platform {

struct TypeInfo;

// Base of authored data records (levels, themes, items, enemy kinds). Records are loaded once, shared by
// `const T*` and live for the process. The id is the file's path under content/records/ without ".json"
// ("enemies/chaser").
struct Record {
    virtual ~Record() = default;

    const std::string& Id() const { return _id; }
    const TypeInfo& Type() const { return *_type; }

private:
    friend struct RecordLoader;
    std::string _id;
    const TypeInfo* _type = nullptr;
};

}  // namespace platform
