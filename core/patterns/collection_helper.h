#pragma once

#include <functional>
#include <iterator>
#include <random>
#include <stdexcept>
#include <vector>

#include "core/argument_missing_error.h"

namespace Pelmora::Core::Utility {

// Helpers over any sequence (anything with begin/end). The pointer forms take the place of a null sequence
// reference: a null sequence throws ArgumentMissingError("this").
class CollectionHelper {
public:
    // Made once, seeded from the system's entropy: not reproducible, and not locked (main thread).
    static std::mt19937& Random()
    {
        static std::mt19937 generator{std::random_device{}()};
        return generator;
    }

    // A uniformly drawn element among those the predicate holds for (all without one). Throws
    // std::out_of_range when there is no candidate.
    template <class Sequence, class Predicate = std::nullptr_t>
    static auto GetRandomItem(const Sequence& sequence, Predicate predicate = nullptr)
    {
        using T = std::remove_cvref_t<decltype(*std::begin(sequence))>;
        std::vector<const T*> candidates;
        for (const auto& item : sequence)
            if constexpr (std::is_same_v<Predicate, std::nullptr_t>)
                candidates.push_back(&item);
            else if (!Holds(predicate) || predicate(item))
                candidates.push_back(&item);
        if (candidates.empty())
            throw std::out_of_range("GetRandomItem: no element to choose from");
        std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
        return T(*candidates[pick(Random())]);
    }
    template <class Sequence, class Predicate = std::nullptr_t>
    static auto GetRandomItem(const Sequence* sequence, Predicate predicate = nullptr)
    {
        if (!sequence)
            throw ArgumentMissingError("this");
        return GetRandomItem(*sequence, std::move(predicate));
    }

    // Calls `action` with every element in order; without an action the sequence is still walked.
    template <class Sequence, class Action = std::nullptr_t>
    static void ForEach(Sequence& sequence, Action action = nullptr)
    {
        for (auto& item : sequence)
            if constexpr (!std::is_same_v<Action, std::nullptr_t>)
                if (Holds(action))
                    action(item);
    }
    template <class Sequence, class Action = std::nullptr_t>
    static void ForEach(Sequence* sequence, Action action = nullptr)
    {
        if (!sequence)
            throw ArgumentMissingError("this");
        ForEach(*sequence, std::move(action));
    }

private:
    // A std::function (or function pointer) may be empty; a lambda always holds.
    template <class F>
    static bool Holds(const F& f)
    {
        if constexpr (requires { static_cast<bool>(f); })
            return static_cast<bool>(f);
        else
            return true;
    }
};

}  // namespace Pelmora::Core::Utility
