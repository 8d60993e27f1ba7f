/*
 * Gives each constructed Object, copies included, a slot in the shared table and frees that slot
 * on destruction for a later object to use.
 */
#include "platform/base/object.h"

namespace platform {
namespace {

std::vector<std::uint32_t>& FreeSlots()
{
    static std::vector<std::uint32_t> free;
    return free;
}

ObjectId Allocate(Object* object)
{
    auto& slots = detail::ObjectSlots();
    auto& free = FreeSlots();
    std::uint32_t index;
    if (!free.empty()) {
        // The generation already moved on when the slot was freed: slot 5 last used as {5, 1}
        // comes back as {5, 2}.
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[index].object = object;
    return {index, slots[index].generation};
}

}  // namespace

Object::Object() : _id(Allocate(this)) {}

Object::Object(const Object&) : _id(Allocate(this)) {}

Object::~Object()
{
    auto& slot = detail::ObjectSlots()[_id.index];
    slot.object = nullptr;
    ++slot.generation;
    FreeSlots().push_back(_id.index);
}

}  // namespace platform
