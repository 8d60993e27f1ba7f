/*
 * Checks that two log captures open at once filter independently, and that taking the lines
 * empties a capture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/log.h"

TEST(LogCapture, AnErrorCaptureKeepsOnlyErrorLinesAndHandsThemOverOnce)
{
    // Echo is a process-wide setting, so its value is kept and put back at the end.
    const bool echo = platform::Log::EchoEnabled();
    platform::Log::SetEcho(false);
    platform::LogCapture errors(platform::LogLevel::Error);
    platform::LogCapture all;
    platform::Log::Info("loaded");
    platform::Log::Warning("slow");
    platform::Log::Error("broken");
    EXPECT_EQ(errors.TakeLines(), std::vector<std::string>{"broken"});
    EXPECT_TRUE(errors.TakeLines().empty());
    EXPECT_EQ(all.Lines().size(), 3u);
    platform::Log::SetEcho(echo);
}
