#pragma once

#include <string_view>

namespace platform {

// How deeply JSON text nests its brackets, counted before it is parsed: the parser keeps its own stack, but
// everything that walks the result (reading fields, writing it back out) recurses once per level, so text nested
// past a limit is refused up front. Brackets inside strings, and inside comments where `comments` allows them,
// do not count. Counting stops once `stopAbove` is passed; malformed text is left for the parser to refuse.
int JsonNestingDepth(std::string_view text, bool comments, int stopAbove);

}  // namespace platform
