/*
 * Lets a random player take a number of steps through the game and reports broken rules to a
 * stream. The callbacks are attached before the opening is waited for; then come the steps, the
 * quit and a closing tally, and the count of violations decides the exit code.
 */
#include "app/explore_runner.h"

#include <ostream>

#include "game/autoplay/explorer.h"
#include "game/ui/ui_manager_lumo.h"
#include "platform/input/input.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/text.h"

namespace rolvand::app {
namespace {

constexpr float FRAME_TIME = 1.0f / 60.0f;
constexpr int EXIT_VIOLATIONS = 1;
// At 1/60 s a frame this is ten seconds of game time.
constexpr int OPENING_FRAMES = 600;

// An unset reference gives an empty string instead of being followed.
std::string TextOf(const platform::Ref<platform::Text>& text) { return text ? text->GetText() : std::string(); }

// "SEVİYE 4" -> "4"
std::string Digits(const std::string& text)
{
    // Keeps everything from the first digit to the end, and the whole text when it has no digit.
    const std::size_t first = text.find_first_of("0123456789");
    return first == std::string::npos ? text : text.substr(first);
}

}  // namespace

int RunExplore(platform::Runtime& runtime, int steps, std::uint64_t seed, const std::string& storeName,
    bool announceSaves, std::ostream& out)
{
    // The window's screen, so that a run with a window and one without press the same places.
    platform::Input::SetScreenSize(540, 960);

    Rolvand::Scripts::Autoplay::Explorer explorer(runtime, seed, FRAME_TIME);
    explorer.OnViolation = [&out, seed](int step, const Rolvand::Scripts::Autoplay::Violation& v) {
        out << "seed " << seed << " step " << step << ": " << v.invariant << ": " << v.detail << std::endl;
    };
    if (announceSaves)
        explorer.OnSavePoint = [&out](int step, const std::string& what, int level, int coins) {
            out << "save: step " << step << ", " << what << ", level " << level << ", coins " << coins << std::endl;
        };
    out << "explore: seed " << seed << ", " << steps << " steps, store " << storeName << std::endl;

    // The wait must stay first in the condition: the other way round, a run that does not announce
    // saves would skip it. If the screen does not show in time, the steps begin anyway.
    if (explorer.WaitForOpeningScreen(OPENING_FRAMES) && announceSaves) {
        const Rolvand::Scripts::UI::UIManagerLumo* ui = Rolvand::Scripts::UI::UIManagerLumo::Instance();
        out << "opening: level " << Digits(TextOf(ui->MainMenuLevelText)) << ", coins " << TextOf(ui->CoinText)
            << std::endl;
    }
    for (int i = 0; i < steps; ++i)
        explorer.Step();
    // Quits before the tally, so that whatever this adds to the counts is included.
    explorer.Quit();
    out << "explore: " << explorer.Steps() << " steps, " << explorer.Levels() << " levels, "
        << explorer.ViolationCount() << " violations" << std::endl;
    return explorer.ViolationCount() > 0 ? EXIT_VIOLATIONS : 0;
}

}  // namespace rolvand::app
