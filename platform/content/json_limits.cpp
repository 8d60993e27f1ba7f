/*
 * Finds the deepest bracket level in one pass over the text, without recursion or allocation.
 */
#include "platform/content/json_limits.h"

namespace platform {

int JsonNestingDepth(std::string_view text, bool comments, int stopAbove)
{
    int depth = 0;
    int deepest = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '"') {
            // A backslash skips the character after it, so an escaped quote does not end the
            // string.
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\')
                    ++i;
        } else if (comments && c == '/' && next == '/') {
            i = text.find('\n', i);
            if (i == std::string_view::npos)
                break;
        } else if (comments && c == '/' && next == '*') {
            i = text.find("*/", i + 2);
            if (i == std::string_view::npos)
                break;
            ++i;
        } else if (c == '[' || c == '{') {
            // With stopAbove 2, "[[[[" stops at the third bracket and returns 3.
            if (++depth > deepest && (deepest = depth) > stopAbove)
                break;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace platform
