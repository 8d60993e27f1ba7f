#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// A stable name for a live object: an index into the object table and the generation of that slot.
// When an object is destroyed its slot's generation moves on, so every id that named it reads as absent.
struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    explicit operator bool() const { return index != 0; }
    friend bool operator==(ObjectId, ObjectId) = default;
    friend auto operator<=>(ObjectId a, ObjectId b) = default;
};

// Base of everything a Ref<T> can name: scene objects and components.
// Copying an Object gives the copy an identity of its own.
class Object {
public:
    Object();
    Object(const Object&);
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    ObjectId Id() const { return _id; }

    // The live object with this id, or null.
    static Object* Resolve(ObjectId id);

private:
    ObjectId _id;
};

namespace detail {

struct ObjectSlot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

// Slot 0 is never used, so a zero id is the null id. Inline: every Ref lookup goes through it.
inline std::vector<ObjectSlot>& ObjectSlots()
{
    static std::vector<ObjectSlot> slots(1);
    return slots;
}

}  // namespace detail

inline Object* Object::Resolve(ObjectId id)
{
    const auto& slots = detail::ObjectSlots();
    if (id.index == 0 || id.index >= slots.size())
        return nullptr;
    const detail::ObjectSlot& slot = slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

}  // namespace platform
