#pragma once

#include <string>
#include <string_view>

namespace Rolvand::Scripts::UI {

// Upper case by the Turkish alphabet, for titles made from authored names: i becomes İ and ı becomes I, and
// ç ğ ö ş ü take their capitals; other characters stay as they are. UTF-8 in and out.
std::string TurkishUpper(std::string_view text);

}  // namespace Rolvand::Scripts::UI
