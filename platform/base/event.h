#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

namespace detail {
class EventCoreBase {
public:
    virtual ~EventCoreBase() = default;
    virtual void Remove(std::uint64_t id) = 0;
};
}  // namespace detail

// A listener's place in an event. Leaving scope, Reset() or assigning another subscription removes it, so a
// behaviour keeps one as a member, fills it in OnEnable and resets it in OnDisable.
class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::EventCoreBase> event, std::uint64_t id) : _event(std::move(event)), _id(id) {}
    Subscription(Subscription&& other) noexcept : _event(std::move(other._event)), _id(std::exchange(other._id, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            Reset();
            _event = std::move(other._event);
            _id = std::exchange(other._id, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset()
    {
        if (auto event = _event.lock(); event && _id)
            event->Remove(_id);
        _event.reset();
        _id = 0;
    }
    explicit operator bool() const { return _id != 0 && !_event.expired(); }

private:
    std::weak_ptr<detail::EventCoreBase> _event;
    std::uint64_t _id = 0;
};

// Listeners run synchronously in the order they were added. Raising with no listener does nothing; a listener
// removed while the event is being raised is not called afterwards, and one added while it is being raised
// is first called by the next Raise.
template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    // A copy (an instantiated component's event) starts without listeners: they belong to the original.
    // Assigning one drops this event's listeners, as a fresh event would have none.
    Event(const Event&) {}
    Event& operator=(const Event&)
    {
        _core = std::make_shared<Core>();
        return *this;
    }

    [[nodiscard]] Subscription Add(Listener listener)
    {
        const std::uint64_t id = ++_core->nextId;
        _core->listeners.push_back({id, std::move(listener)});
        return Subscription(_core, id);
    }
    void Remove(Subscription& subscription) { subscription.Reset(); }

    void Raise(Args... args) const
    {
        // Hold the core: a listener may destroy the owner of this event.
        std::shared_ptr<Core> core = _core;
        ++core->raising;
        const std::size_t count = core->listeners.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Copied: the listener may add listeners and so reallocate the list.
            if (core->listeners[i].function) {
                Listener call = core->listeners[i].function;
                call(args...);
            }
        }
        if (--core->raising == 0)
            core->Compact();
    }
    void operator()(Args... args) const { Raise(args...); }

    int ListenerCount() const
    {
        int n = 0;
        for (const auto& l : _core->listeners)
            n += l.function ? 1 : 0;
        return n;
    }
    void Clear() { _core->listeners.clear(); }

private:
    struct Entry {
        std::uint64_t id;
        Listener function;
    };
    struct Core final : detail::EventCoreBase {
        std::vector<Entry> listeners;
        std::uint64_t nextId = 0;
        int raising = 0;
        void Remove(std::uint64_t id) override
        {
            for (auto& l : listeners)
                if (l.id == id)
                    l.function = nullptr;
            if (raising == 0)
                Compact();
        }
        void Compact()
        {
            std::erase_if(listeners, [](const Entry& e) { return !e.function; });
        }
    };
    std::shared_ptr<Core> _core = std::make_shared<Core>();
};

}  // namespace platform
