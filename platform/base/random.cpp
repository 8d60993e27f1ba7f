/*
 * Draws every number from one file-wide PCG32 state, so the order of calls across the whole
 * program decides what each caller gets. Seed resets that state completely.
 */
#include "platform/base/random.h"

namespace platform {
namespace {

// PCG32 (O'Neill): small, fast and the same everywhere.
struct Pcg32 {
    std::uint64_t state = 0x853c49e6748fea9bULL;
    std::uint64_t increment = 0xda3e39cb94b95bdbULL;

    std::uint32_t Next()
    {
        const std::uint64_t old = state;
        state = old * 6364136223846793005ULL + increment;
        const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rot = static_cast<std::uint32_t>(old >> 59u);
        // The mask keeps the left shift within 0..31: a rotation of 0 would otherwise shift by 32,
        // which is undefined.
        return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
    }
};

Pcg32 g_generator;

}  // namespace

void Random::Seed(std::uint64_t seed)
{
    g_generator.state = 0;
    // The increment must be odd for the full period: seed 5 gives 11.
    g_generator.increment = (seed << 1u) | 1u;
    g_generator.Next();
    g_generator.state += seed;
    g_generator.Next();
}

std::uint32_t Random::NextUInt() { return g_generator.Next(); }

int Random::Range(int min, int maxExclusive)
{
    if (maxExclusive <= min)
        return min;
    // Widened first, as the span of two ints may not fit an int.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Multiply-shift keeps the bias far below anything a game can notice, without a loop.
    const std::uint64_t scaled = (static_cast<std::uint64_t>(g_generator.Next()) * span) >> 32u;
    // Range(1, 7) has a span of 6; a draw of 0x80000000 scales to 3 and gives 4.
    return static_cast<int>(min + static_cast<std::int64_t>(scaled));
}

float Random::Value() { return static_cast<float>(g_generator.Next()) / 4294967295.0f; }

float Random::Range(float min, float maxInclusive) { return min + (maxInclusive - min) * Value(); }

}  // namespace platform
