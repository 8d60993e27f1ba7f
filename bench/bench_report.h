#pragma once

// How every benchmark prints its figures: `name: value` lines on standard output, and a refusal instead of a
// figure whose setup is not what its name claims (too few moving chasers, a scene that did not load...). A
// refusal is a `# refused name: reason` line on both outputs and makes the program exit 1, so a benchmark that
// rots is noticed by the run that smoke-tests it.
//
// ROLVAND_BENCH_SHORT=1 in the environment asks for a short run (fewer frames and repetitions) that checks that
// the benchmark still works; its figures are printed the same way but are not worth comparing.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

inline bool ShortRun()
{
    const char* value = std::getenv("ROLVAND_BENCH_SHORT");
    return value && *value && std::string(value) != "0";
}

// `full` normally, `brief` in a short run.
inline int Scaled(int full, int brief) { return ShortRun() ? brief : full; }

inline int& Refusals()
{
    static int count = 0;
    return count;
}

inline void Refuse(const char* name, const std::string& reason)
{
    ++Refusals();
    std::printf("# refused %s: %s\n", name, reason.c_str());
    std::fprintf(stderr, "refused %s: %s\n", name, reason.c_str());
    std::fflush(stdout);
}

// Prints the figure, or refuses it when `why` (the setup check) is not empty or the value is not a number.
inline void Figure(const char* name, double value, const char* format = "%.3f", const std::string& why = {})
{
    if (!why.empty())
        return Refuse(name, why);
    if (!std::isfinite(value))
        return Refuse(name, "no finite value was measured");
    std::printf("%s: ", name);
    std::printf(format, value);
    std::printf("\n");
    std::fflush(stdout);
}

// The value at fraction `p` (0.5 the median, 0.99 the 99th percentile) of `times`; not a number when empty.
inline double Percentile(std::vector<double> times, double p)
{
    if (times.empty())
        return std::nan("");
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, static_cast<std::size_t>(p * static_cast<double>(times.size())))];
}

// Each frame's median time over runs of the same frames (each run's times, frame by frame): a slow spell of the
// machine that caught a frame in fewer than half of the runs does not count as its cost. Empty when the runs
// did not time as many frames.
inline std::vector<double> FrameMedians(const std::vector<std::vector<double>>& runs)
{
    if (runs.empty())
        return {};
    std::vector<double> medians(runs.front().size());
    std::vector<double> times(runs.size());
    for (std::size_t f = 0; f < medians.size(); ++f) {
        for (std::size_t r = 0; r < runs.size(); ++r) {
            if (runs[r].size() != medians.size())
                return {};
            times[r] = runs[r][f];
        }
        std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
        medians[f] = times[times.size() / 2];
    }
    return medians;
}

// The exit code of main: 1 when any figure was refused.
inline int ExitCode() { return Refusals() == 0 ? 0 : 1; }

}  // namespace bench
