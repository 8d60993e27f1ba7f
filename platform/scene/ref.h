#pragma once

#include <concepts>
#include <type_traits>

#include "platform/base/object.h"

namespace platform {

// How code holds a scene object or component that it does not own. Reads as absent (null) once the target
// is destroyed, so it may be kept across frames and across the suspensions of a timed routine.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : _id(target ? static_cast<const Object*>(target)->Id() : ObjectId{}) {}
    Ref(T& target) : Ref(&target) {}
    template <class U>
        requires std::derived_from<U, T>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    // For code that has checked the target's type itself (the content loader): no conversion is done.
    static Ref FromId(ObjectId id)
    {
        Ref r;
        r._id = id;
        return r;
    }

    T* Get() const { return static_cast<T*>(Object::Resolve(_id)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    ObjectId Id() const { return _id; }
    void Reset() { _id = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    ObjectId _id;
};

}  // namespace platform
