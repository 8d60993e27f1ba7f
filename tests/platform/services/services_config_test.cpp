/*
 * Checks how the services configuration is read and how it fails. One valid text serves as the
 * base, and each malformed case replaces a single piece of it, writes the result to a temporary
 * folder and loads that. Loading reports problems through the log and through two enabled flags,
 * so a test starts capturing before it loads and then compares both. A bad value disables only the
 * service it belongs to, while an unreadable file disables both.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/log.h"
#include "platform/services/services_config.h"
#include "tests/platform/store/temporary_directory.h"

using namespace platform;

namespace {

// The malformed cases search this text for exact pieces, so a change to its values or spacing must
// be carried over to them.
const char* VALID = R"({
  // comments are allowed
  "ads": {
    "android": { "applicationId": "c8b13898-9a52-4146-acf2-02d0738f2683", "rewardedZoneId": "3f2519f5-8d9a-4953-8bda-7a534db6bea4" },
    "ios": { "applicationId": "369848b4-d6a5-4f65-971e-8ca50dfb0182", "rewardedZoneId": "335b6873-304e-43b1-878c-0524325c6119" },
    "localProvider": { "loadSeconds": 0.5, "failShow": true }
  },
  "attribution": {
    "android": { "levelStart": "ujzde8", "levelFail": "gxd6nc", "levelSuccess": "f10epf", "rewarded": "91dhod" },
    "ios": { "levelStart": "zdoc9i", "levelFail": "s0j8ht", "levelSuccess": "9lgmxg", "rewarded": "9edn58" }
  }
})";

// Changes only the first match. If the piece is absent the expectation fails and replace throws,
// so a case cannot quietly run on the unchanged text.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

}  // namespace

TEST(ServicesConfig, ReadsIdentifiersTokensAndLocalProviderSettings)
{
    platform::test::TemporaryDirectory dir;
    platform::test::WriteBytes(dir.File("services.json"), VALID);
    // Has to exist before Load, since it can only hold lines logged during its lifetime.
    LogCapture log;
    const ServicesConfig c = ServicesConfig::Load(dir.File("services.json"));
    EXPECT_TRUE(log.Lines().empty());
    ASSERT_TRUE(c.AdsEnabled());
    ASSERT_TRUE(c.AttributionEnabled());
    EXPECT_EQ(c.Ads().rewardedZoneIdIos, "335b6873-304e-43b1-878c-0524325c6119");
    EXPECT_EQ(c.Tokens().rewardedAndroid, "91dhod");
    EXPECT_EQ(c.Tokens().levelFailIos, "s0j8ht");
    EXPECT_FLOAT_EQ(c.LocalAds().loadSeconds, 0.5f);
    EXPECT_TRUE(c.LocalAds().failShow);
    // The file does not mention failLoad, so this checks the default.
    EXPECT_FALSE(c.LocalAds().failLoad);
}

TEST(ServicesConfig, TheShippedFileIsValid)
{
    LogCapture log;
    const ServicesConfig c = ServicesConfig::Load(std::string(ROLVAND_CONTENT_DIR) + "/config/services.json");
    EXPECT_TRUE(c.AdsEnabled());
    EXPECT_TRUE(c.AttributionEnabled());
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST(ServicesConfig, AMalformedValueIsReportedOnceAndTurnsOffOnlyItsService)
{
    // Each case breaks one rule for identifiers or tokens: letter case, length, hyphen position,
    // allowed characters, type or presence. The shifted hyphen keeps the total length, so a length
    // check alone would miss it. The missing platform case includes "levelStart" in its search
    // text because "ios" also appears under ads.
    struct Case {
        const char* name;
        std::string from, to;
        bool ads, attribution;
        const char* key;  // named in the one error line
    } cases[] = {
        {"upper-case identifier", "c8b13898-9a52", "C8B13898-9A52", false, true, "ads.android.applicationId"},
        {"short identifier", "3f2519f5-8d9a-4953-8bda-7a534db6bea4", "3f2519f5-8d9a-4953-8bda-7a534db6bea", false,
            true, "ads.android.rewardedZoneId"},
        {"hyphens out of place", "369848b4-d6a5", "369848b4d-6a5", false, true, "ads.ios.applicationId"},
        {"missing identifier", R"("rewardedZoneId": "335b6873-304e-43b1-878c-0524325c6119")", R"("zone": 1)", false,
            true, "ads.ios.rewardedZoneId"},
        {"identifier not a string", R"("c8b13898-9a52-4146-acf2-02d0738f2683")", "7", false, true,
            "ads.android.applicationId"},
        {"token too long", "ujzde8", "ujzde8x", true, false, "attribution.android.levelStart"},
        {"upper-case token", "9edn58", "9EDN58", true, false, "attribution.ios.rewarded"},
        {"token with a symbol", "f10epf", "f10-pf", true, false, "attribution.android.levelSuccess"},
        {"missing platform", R"("ios": { "levelStart")", R"("iphone": { "levelStart")", true, false,
            "attribution.ios"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::test::TemporaryDirectory dir;
        platform::test::WriteBytes(dir.File("services.json"), Replace(VALID, c.from, c.to));
        LogCapture log;
        const ServicesConfig config = ServicesConfig::Load(dir.File("services.json"));
        EXPECT_EQ(config.AdsEnabled(), c.ads);
        EXPECT_EQ(config.AttributionEnabled(), c.attribution);
        // Exactly one line: the first problem must not set off further messages about the same
        // service.
        ASSERT_EQ(log.Lines().size(), 1u);
        // The message has to give both the file and the full dotted key, so that the value can be
        // found.
        EXPECT_NE(log.Lines()[0].find(dir.File("services.json") + ": " + c.key), std::string::npos) << log.Lines()[0];
    }
}

TEST(ServicesConfig, AnUnreadableFileTurnsBothServicesOff)
{
    struct Case {
        const char* name;
        const char* text;  // null: no file
    } cases[] = {{"no file", nullptr}, {"not JSON", "{ \"ads\": "}, {"not an object", "[1, 2]"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::test::TemporaryDirectory dir;
        // A null text leaves the folder empty, which gives the missing file case.
        if (c.text)
            platform::test::WriteBytes(dir.File("services.json"), c.text);
        LogCapture log;
        const ServicesConfig config = ServicesConfig::Load(dir.File("services.json"));
        EXPECT_FALSE(config.AdsEnabled());
        EXPECT_FALSE(config.AttributionEnabled());
        // After a failed read the identifiers stay empty instead of holding partial values.
        EXPECT_TRUE(config.Ads().applicationIdAndroid.empty());
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find(dir.File("services.json")), std::string::npos);
    }
}
