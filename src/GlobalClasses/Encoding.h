#pragma once
// Text conversion at the program's boundaries: inside, every string is UTF-8; catalogue
// databases, project files and the HTML report are Windows-1250; addresses go out as ISO 8859-2.

#include <string>
#include <string_view>

namespace ardelio {

// A byte with no character in Windows-1250 (0x81, 0x83, 0x88, 0x90, 0x98) becomes U+FFFD.
std::string Cp1250ToUtf8(std::string_view bytes);
// A character that Windows-1250 cannot hold, or a malformed UTF-8 sequence, becomes '?'.
std::string Utf8ToCp1250(std::string_view text);
// Same rules with ISO 8859-2 as the target.
std::string Utf8ToIso88592(std::string_view text);

// True when the text is valid UTF-8.
bool IsValidUtf8(std::string_view text);

}  // namespace ardelio
