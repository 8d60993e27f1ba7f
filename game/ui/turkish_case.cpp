/*
 * Upper-cases UTF-8 text in one pass, trying the dotted i first, then the ASCII letters, then a
 * table of two-byte letters, and copying whatever is left byte by byte.
 */
#include "game/ui/turkish_case.h"

#include <array>
#include <utility>

namespace Rolvand::Scripts::UI {

namespace {
// Two-byte lower-case letters of the alphabet and their capitals.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> TWO_BYTE{{
    {"ç", "Ç"}, {"ğ", "Ğ"}, {"ı", "I"}, {"ö", "Ö"}, {"ş", "Ş"}, {"ü", "Ü"},
}};
}  // namespace

std::string TurkishUpper(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 4);
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        // Tested before the ASCII range, which would turn i into I.
        if (c == 'i') {
            out += "İ";
            ++i;
            continue;
        }
        if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 'a' + 'A');
            ++i;
            continue;
        }
        bool replaced = false;
        for (const auto& [lower, upper] : TWO_BYTE)
            if (text.substr(i, lower.size()) == lower) {
                out += upper;
                i += lower.size();
                replaced = true;
                break;
            }
        // Bytes of other characters pass one at a time, so longer UTF-8 sequences come out whole.
        if (!replaced)
            out += text[i++];
    }
    return out;
}

}  // namespace Rolvand::Scripts::UI
