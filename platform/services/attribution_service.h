#pragma once

#include <string>
#include <vector>

#include "platform/runtime/runtime.h"

namespace platform {

class KeyValueStore;

// An attribution event, made once from its token and tracked as often as it happens.
class AttributionEvent {
public:
    explicit AttributionEvent(std::string token) : _token(std::move(token)) {}
    const std::string& Token() const { return _token; }

private:
    std::string _token;
};

// One tracked event as it waits in the outbox.
struct TrackedEvent {
    long long id = 0;
    std::string token;
    std::string time;  // UTC, ISO 8601
};

// The attribution service: tracked events wait in a durable outbox, in the store's database (channel
// "attribution"), until a sender delivers them; so an event tracked just before the game is killed is not
// lost. With a store that is not a file (tests, a machine where no file can be kept) they are kept in memory
// for the run. An event whose token is malformed is refused, said once per token in the log.
class AttributionService final : public FrameService {
public:
    static constexpr const char* OUTBOX_CHANNEL = "attribution";

    explicit AttributionService(Runtime& runtime) {}
    void RunStage(FrameStage) override {}

    static AttributionService& Current();
    static void TrackEvent(const AttributionEvent& event);

    // The events waiting in the outbox of `store`, oldest first (for `rolvand --events`).
    std::vector<TrackedEvent> TrackedEvents(const KeyValueStore& store) const;

private:
    void Track(const AttributionEvent& event);

    std::vector<TrackedEvent> _memory;
    long long _nextMemoryId = 1;
    std::vector<std::string> _refused;
};

// The events waiting in the outbox of the current store.
std::vector<TrackedEvent> ListTrackedEvents();

}  // namespace platform
