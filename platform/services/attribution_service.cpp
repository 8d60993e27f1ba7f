/*
 * Checks each event's token, stamps it with the time and puts it where it can wait for delivery.
 * The kind of the current store decides the place: a SqliteStore gets a JSON entry in its outbox,
 * any other store leaves the event in this service's own list. Reading back makes the same choice,
 * so both paths yield the same TrackedEvent records.
 */
#include "platform/services/attribution_service.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "platform/base/log.h"
#include "platform/services/services_config.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store.h"

namespace platform {
namespace {

// Whole seconds only. The text has 20 characters and a terminator, so it fits the buffer.
std::string UtcNow()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace

AttributionService& AttributionService::Current() { return Runtime::Current().Service<AttributionService>(); }

void AttributionService::TrackEvent(const AttributionEvent& event) { Current().Track(event); }

void AttributionService::Track(const AttributionEvent& event)
{
    if (!ServicesConfig::IsEventToken(event.Token())) {
        // Refused tokens are remembered for the life of the service, so an event fired again and
        // again with a bad token warns once.
        if (std::find(_refused.begin(), _refused.end(), event.Token()) == _refused.end()) {
            _refused.push_back(event.Token());
            Log::Warning("Attribution: event token '" + event.Token() + "' is not six lower-case letters or digits; "
                "the event is not tracked");
        }
        return;
    }
    const std::string time = UtcNow();
    if (auto* file = dynamic_cast<SqliteStore*>(&Store::Current())) {
        file->OutboxAppend(OUTBOX_CHANNEL, nlohmann::json{{"token", event.Token()}, {"time", time}}.dump());
        return;
    }
    // These ids are counted here from 1 and have no relation to the outbox's own ids.
    _memory.push_back({_nextMemoryId++, event.Token(), time});
}

std::vector<TrackedEvent> AttributionService::TrackedEvents(const KeyValueStore& store) const
{
    const auto* file = dynamic_cast<const SqliteStore*>(&store);
    // The list belongs to the service, not to `store`: every store that is no SqliteStore gives
    // the same answer.
    if (!file)
        return _memory;
    std::vector<TrackedEvent> events;
    for (const auto& [id, payload] : file->OutboxList(OUTBOX_CHANNEL)) {
        // With exceptions turned off a broken payload comes back as a discarded value, so one bad
        // entry is skipped and the rest are still listed. A missing key reads as empty text.
        const auto json = nlohmann::json::parse(payload, nullptr, false);
        if (json.is_discarded() || !json.is_object()) {
            Log::Warning("Attribution: outbox entry " + std::to_string(id) + " is not readable; skipped");
            continue;
        }
        events.push_back({id, json.value("token", ""), json.value("time", "")});
    }
    return events;
}

std::vector<TrackedEvent> ListTrackedEvents() { return AttributionService::Current().TrackedEvents(Store::Current()); }

}  // namespace platform
