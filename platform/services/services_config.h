#pragma once

#include <optional>
#include <string>

namespace platform {

// The four identifiers of the ad mediation service. Each is a UUID: 36 characters, lower-case hexadecimal in
// groups of 8-4-4-4-12 joined by hyphens.
struct AdIdentifiers {
    std::string applicationIdAndroid;
    std::string applicationIdIos;
    std::string rewardedZoneIdAndroid;
    std::string rewardedZoneIdIos;
};

// The eight attribution event tokens: six lower-case letters or digits each.
struct AttributionTokens {
    std::string levelStartAndroid, levelFailAndroid, levelSuccessAndroid, rewardedAndroid;
    std::string levelStartIos, levelFailIos, levelSuccessIos, rewardedIos;
};

// How the local rewarded-video provider behaves; the failure switches let a person (or a test) walk the
// failure paths.
struct LocalAdSettings {
    float loadSeconds = 1.0f;   // from a load request to "ready"
    float videoSeconds = 5.0f;  // the placeholder's countdown
    bool failLoad = false;
    bool failShow = false;
    std::string networkName = "LocalVideoNetwork";
    double ecpm = 4.25;
};

// content/config/services.json: the identifiers and tokens of the outside services, which are deployment
// settings and never part of the code.
//
//     { "ads": { "android": { "applicationId": "…", "rewardedZoneId": "…" }, "ios": { … },
//                "localProvider": { "loadSeconds": 1, "videoSeconds": 5, "failLoad": false, "failShow": false } },
//       "attribution": { "android": { "levelStart": "…", "levelFail": "…", "levelSuccess": "…", "rewarded": "…" },
//                        "ios": { … } } }
//
// A missing or malformed value is logged once, as one line naming the file and the key, and turns off the
// service it belongs to (the ads or the attribution); the game runs on without it.
class ServicesConfig {
public:
    static ServicesConfig Load(const std::string& path);

    // The configuration of the running game: loaded on first use from config/services.json of the current
    // content folder (both services off when there is none), or what SetCurrent gave.
    static const ServicesConfig& Current();
    static void SetCurrent(std::optional<ServicesConfig> config);

    bool AdsEnabled() const { return _ads.has_value(); }
    bool AttributionEnabled() const { return _tokens.has_value(); }
    // Empty identifiers or tokens when the service is off.
    const AdIdentifiers& Ads() const;
    const AttributionTokens& Tokens() const;
    const LocalAdSettings& LocalAds() const { return _localAds; }

    static bool IsUuid(const std::string& text);
    static bool IsEventToken(const std::string& text);

    // Both services off.
    ServicesConfig() = default;
    ServicesConfig(std::optional<AdIdentifiers> ads, std::optional<AttributionTokens> tokens, LocalAdSettings local = {})
        : _ads(std::move(ads)), _tokens(std::move(tokens)), _localAds(std::move(local))
    {
    }

private:
    std::optional<AdIdentifiers> _ads;
    std::optional<AttributionTokens> _tokens;
    LocalAdSettings _localAds;
};

}  // namespace platform
