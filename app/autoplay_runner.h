#pragma once

#include <iosfwd>
#include <string>

namespace platform {
class Runtime;
}

namespace rolvand::app {

// `--autoplay --levels N`: the bot plays N levels, each up to three attempts, one line per attempt on `out` as
// it ends, then the tally (levels won within three attempts, won at the first, and in which fever was reached):
//
//   level 1: completed in 14.2 s, coins 6, kills 0, attempt 1
//   level 2: failed in 31.0 s, coins 2, kills 5, attempt 1
//   level 2: completed in 27.5 s, coins 9, kills 12, attempt 2
//   completed: 2/2, first-try wins: 1/2, fever levels: 0
//
// The runtime's start scene must have been requested and the current store must be a fresh one (the program
// gives the bot a store in memory, so the player's progress is neither read nor touched); frames are 1/60 s.
// With `shotFile`, the bot stops after `shotFrame` frames and that frame is drawn offscreen to the PNG (the
// runtime is headless until then): a picture of the game as the bot plays it. Returns the program's exit code.
int RunAutoplay(platform::Runtime& runtime, int levels, std::ostream& out, int shotFrame = 0, const std::string& shotFile = "");

}  // namespace rolvand::app
