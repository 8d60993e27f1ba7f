#pragma once

#include <cstdint>

namespace platform {

// The one generator of the game, seeded from --seed, so that the same seed and frame times give the same run.
// Its results are the same on every compiler and standard library (no std:: distributions).
class Random {
public:
    static void Seed(std::uint64_t seed);
    // An integer in [min, maxExclusive); min when the range is empty.
    static int Range(int min, int maxExclusive);
    // A float in [min, maxInclusive].
    static float Range(float min, float maxInclusive);
    // A float in [0, 1].
    static float Value();
    static std::uint32_t NextUInt();
};

}  // namespace platform
