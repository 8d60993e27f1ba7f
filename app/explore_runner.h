#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace platform {
class Runtime;
}

namespace rolvand::app {

constexpr int DEFAULT_EXPLORE_STEPS = 1000;

// `--explore --steps N`: a random player takes N steps through the game (see Explorer) and every broken rule is
// told on `out` with the seed and the step, so that the same seed repeats it:
//
//   explore: seed 7, 5000 steps, store in memory
//   seed 7 step 412: coins: the counter shows 12, the balance is 19
//   seed 7 step 388: saved at level complete: Coin 30 (the store), 42 (the game)
//   explore: 5000 steps, 14 levels, 1 violations
//
// With `announceSaves` every save point gets a line too ("save: step 388, level complete, level 4, coins 42"),
// and the level and balance of the opening screen are told once it shows ("opening: level 4, coins 42").
// The runtime's start scene must have been requested; frames are 1/60 s. Returns the exit code: 1 with
// violations.
int RunExplore(platform::Runtime& runtime, int steps, std::uint64_t seed, const std::string& storeName,
    bool announceSaves, std::ostream& out);

}  // namespace rolvand::app
