#pragma once
// Text conversion at the program's boundaries: inside, every string is UTF-8; catalogue
// databases, project files and the HTML report are Windows-1250; addresses go out as ISO 8859-2.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace ardelio {

// A byte with no character in Windows-1250 (0x81, 0x83, 0x88, 0x90, 0x98) becomes U+FFFD.
std::string Cp1250ToUtf8(std::string_view bytes);
// A character that Windows-1250 cannot hold, or a malformed UTF-8 sequence, becomes '?'.
std::string Utf8ToCp1250(std::string_view text);
// Same rules with ISO 8859-2 as the target.
std::string Utf8ToIso88592(std::string_view text);

// True when the text is valid UTF-8 (no overlong forms, surrogates or values beyond U+10FFFF).
bool IsValidUtf8(std::string_view text);

// The character encoded at text[i] and the length of its sequence; length 0 when the bytes there
// are not valid UTF-8. i must be below text.size().
std::pair<char32_t, std::size_t> DecodeUtf8(std::string_view text, std::size_t i);
// Appends c (at most U+10FFFF) encoded as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace ardelio
