/*
 * Runs the autoplay bot frame by frame until its session ends or the picture frame is reached,
 * printing results as they come and the tally last.
 */
#include "app/autoplay_runner.h"

#include <ostream>

#include "platform/graphics/offscreen_target.h"
#include "game/autoplay/autoplay_session.h"
#include "platform/input/input.h"
#include "platform/base/log.h"
#include "platform/runtime/runtime.h"

namespace rolvand::app {
namespace {
constexpr float FRAME_TIME = 1.0f / 60.0f;
constexpr int EXIT_RUNTIME_ERROR = 1;
// Without --levels the bot plays one attempt.
constexpr int DEFAULT_LEVELS = 1;
}  // namespace

int RunAutoplay(platform::Runtime& runtime, int levels, std::ostream& out, int shotFrame, const std::string& shotFile)
{
    // The window's screen, so that a run with a window and one without press the same places.
    platform::Input::SetScreenSize(540, 960);

    Rolvand::Scripts::Autoplay::AutoplaySession session(runtime, levels > 0 ? levels : DEFAULT_LEVELS, FRAME_TIME);
    session.OnResult = [&out](const Rolvand::Scripts::Autoplay::AutoplayResult& r) { out << r.Line() << std::endl; };
    int frame = 0;
    while (session.Frame()) {
        // Counts only when a file is named, and after the frame has run: shotFrame 3 stops after
        // the third, 0 or 1 after the first. A session that ends sooner leaves no picture.
        if (!shotFile.empty() && ++frame >= shotFrame) {
            // Asks for no further frames, so the picture shows the state the bot has just reached.
            const bool saved = platform::RenderFramesToPng(runtime, 0, shotFile, 540, 960);
            out << session.Summary() << std::endl;
            runtime.AppQuit();
            return saved ? 0 : EXIT_RUNTIME_ERROR;
        }
    }
    out << session.Summary() << std::endl;
    runtime.AppQuit();
    // Lost attempts still exit with 0; only giving up is an error.
    if (session.GaveUp()) {
        platform::Log::Error("Autoplay gave up: no level came up to play (see the log above)");
        return EXIT_RUNTIME_ERROR;
    }
    return 0;
}

}  // namespace rolvand::app
