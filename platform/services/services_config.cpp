/*
 * Reads the services file into three independent parts: ad identifiers, attribution tokens and the
 * local provider's settings. The first two are all or nothing, so one bad value switches off that
 * service with an error in the log, while the third falls back value by value. Current loads the
 * file on first use and keeps the result in one static slot, which SetCurrent can replace or
 * empty. The format checks are public because the services apply them again to what they are
 * given.
 */
#include "platform/services/services_config.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "platform/content/content_database.h"
#include "platform/base/log.h"

namespace platform {
namespace {

using Json = nlohmann::json;

// A static inside a function is built on first use, so it does not depend on the order in which
// other statics are initialised.
std::optional<ServicesConfig>& Installed()
{
    static std::optional<ServicesConfig> config;
    return config;
}

// Reads one string at a dotted key; says what is wrong with it and returns nothing when it is not there or
// does not pass `valid`. A missing object is named once, not once for every value it should have held.
std::optional<std::string> ReadValue(const Json& root, const std::string& file, const std::vector<std::string>& path,
    bool (*valid)(const std::string&), const char* expected, const char* service, std::set<std::string>& missing)
{
    std::string key;
    const Json* node = &root;
    for (const std::string& part : path) {
        // The key grows with the walk: "ads", then "ads.android", then
        // "ads.android.applicationId". A message therefore names the first level that is absent.
        key += (key.empty() ? "" : ".") + part;
        if (!node->is_object() || !node->contains(part)) {
            // If "ads.android" is absent, both of its values stop at that same key, and only the
            // first insert succeeds and logs.
            if (missing.insert(key).second)
                Log::Error(file + ": " + key + " is missing; " + service + " are off");
            return std::nullopt;
        }
        node = &(*node)[part];
    }
    // The type is tested first because get would throw on a value that is not a string. Such a
    // value is shown in the log as JSON, a string in quotes.
    if (!node->is_string() || !valid(node->get<std::string>())) {
        Log::Error(file + ": " + key + " is " + (node->is_string() ? "'" + node->get<std::string>() + "'" : node->dump()) +
            ", not " + expected + "; " + service + " are off");
        return std::nullopt;
    }
    return node->get<std::string>();
}

std::optional<AdIdentifiers> ReadAds(const Json& root, const std::string& file, std::set<std::string>& missing)
{
    const char* uuid = "a 36-character lower-case UUID";
    AdIdentifiers ids;
    bool ok = true;
    auto read = [&](std::string& into, const char* platform, const char* key) {
        auto v = ReadValue(root, file, {"ads", platform, key}, ServicesConfig::IsUuid, uuid, "rewarded ads",
            missing);
        // The value has been read before `ok` is looked at, so the reads go on after a failure and
        // one run logs every bad entry.
        ok = ok && v.has_value();
        if (v)
            into = *v;
    };
    read(ids.applicationIdAndroid, "android", "applicationId");
    read(ids.rewardedZoneIdAndroid, "android", "rewardedZoneId");
    read(ids.applicationIdIos, "ios", "applicationId");
    read(ids.rewardedZoneIdIos, "ios", "rewardedZoneId");
    // A partly filled set is never handed out; three good identifiers and one bad one give
    // nothing.
    return ok ? std::optional(ids) : std::nullopt;
}

std::optional<AttributionTokens> ReadTokens(const Json& root, const std::string& file, std::set<std::string>& missing)
{
    const char* token = "a token of six lower-case letters or digits";
    AttributionTokens t;
    bool ok = true;
    auto read = [&](std::string& into, const char* platform, const char* key) {
        auto v = ReadValue(root, file, {"attribution", platform, key}, ServicesConfig::IsEventToken, token,
            "attribution events", missing);
        ok = ok && v.has_value();
        if (v)
            into = *v;
    };
    read(t.levelStartAndroid, "android", "levelStart");
    read(t.levelFailAndroid, "android", "levelFail");
    read(t.levelSuccessAndroid, "android", "levelSuccess");
    read(t.rewardedAndroid, "android", "rewarded");
    read(t.levelStartIos, "ios", "levelStart");
    read(t.levelFailIos, "ios", "levelFail");
    read(t.levelSuccessIos, "ios", "levelSuccess");
    read(t.rewardedIos, "ios", "rewarded");
    // The same rule for the eight tokens, judged apart from the ads: a bad token turns off
    // attribution only.
    return ok ? std::optional(t) : std::nullopt;
}

// The local provider's settings are for trying things by hand: a bad one keeps its default, with a warning.
LocalAdSettings ReadLocal(const Json& root, const std::string& file)
{
    LocalAdSettings s;
    // The section is optional, so its absence is not logged.
    if (!root.contains("ads") || !root["ads"].is_object() || !root["ads"].contains("localProvider"))
        return s;
    // If this is not an object, contains is false for each key and all defaults stay, without a
    // warning.
    const Json& local = root["ads"]["localProvider"];
    auto number = [&](const char* key, float& into) {
        if (!local.contains(key))
            return;
        // Zero is allowed and makes the wait end at the next tick; a negative number is refused
        // like a wrong type.
        if (local[key].is_number() && local[key].get<double>() >= 0.0)
            into = local[key].get<float>();
        else
            Log::Warning(file + ": ads.localProvider." + key + " is not a number of seconds; using " +
                std::to_string(into));
    };
    auto flag = [&](const char* key, bool& into) {
        if (!local.contains(key))
            return;
        if (local[key].is_boolean())
            into = local[key].get<bool>();
        else
            Log::Warning(file + ": ads.localProvider." + key + " is not true or false; using false");
    };
    number("loadSeconds", s.loadSeconds);
    number("videoSeconds", s.videoSeconds);
    flag("failLoad", s.failLoad);
    flag("failShow", s.failShow);
    return s;
}

}  // namespace

// Groups of 8, 4, 4, 4 and 12 digits with four hyphens make 36 characters, which puts the hyphens
// at 8, 13, 18 and 23. Upper-case hex is refused, and the version digits are not checked.
bool ServicesConfig::IsUuid(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// "ab12cd" passes; "AB12cd" fails on its capitals and "ab12c" on its length.
bool ServicesConfig::IsEventToken(const std::string& text)
{
    if (text.size() != 6)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

ServicesConfig ServicesConfig::Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error(path + ": cannot be read; rewarded ads and attribution events are off");
        return {};
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Parsing without exceptions gives a discarded value on bad syntax, which the next test
    // catches. Comments in the file are accepted.
    const Json root = Json::parse(text, nullptr, false, /*ignore_comments=*/true);
    if (root.is_discarded() || !root.is_object()) {
        Log::Error(path + ": is not a JSON object; rewarded ads and attribution events are off");
        return {};
    }
    // One set serves both readers, so no missing key is named twice in a load.
    std::set<std::string> missing;
    auto ads = ReadAds(root, path, missing);
    auto tokens = ReadTokens(root, path, missing);
    // The local settings are read even if the identifiers were refused.
    return ServicesConfig(std::move(ads), std::move(tokens), ReadLocal(root, path));
}

const ServicesConfig& ServicesConfig::Current()
{
    auto& installed = Installed();
    // Whatever comes out is kept, an empty configuration included. A call made before there is a
    // content database therefore fixes the empty one until SetCurrent is called.
    if (!installed) {
        if (const ContentDatabase* content = ContentDatabase::Current())
            installed = Load(content->Directory() + "/config/services.json");
        else
            installed = ServicesConfig();
    }
    return *installed;
}

// Passing nothing empties the slot, and the next Current loads the file again. A reference
// obtained from Current earlier must not be used across this call.
void ServicesConfig::SetCurrent(std::optional<ServicesConfig> config) { Installed() = std::move(config); }

const AdIdentifiers& ServicesConfig::Ads() const
{
    // A shared default object stands in when the section was refused, so callers always get a
    // valid reference and need no null check.
    static const AdIdentifiers none;
    return _ads ? *_ads : none;
}

const AttributionTokens& ServicesConfig::Tokens() const
{
    static const AttributionTokens none;
    return _tokens ? *_tokens : none;
}

}  // namespace platform
