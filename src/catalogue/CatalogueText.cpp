/*
 * Parses whole and decimal numbers, trims blanks, changes ASCII case and splits file paths for the
 * catalogue readers. StrToFloatDef checks the text against the decimal separator, rewrites it with
 * "." and hands it to std::from_chars, which ignores the locale. The separator comes from a
 * process-wide override when one is set, else from the C library's current locale. The number
 * parsers return the caller's fallback instead of signalling an error.
 */
#include "catalogue/CatalogueText.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "GlobalClasses/UtilFunctions.h"

namespace ardelio {

namespace {

char& SeparatorOverride() {
    // Zero means no override. A single value for the whole process, set through
    // SetDecimalSeparator.
    static char separator = 0;
    return separator;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

char DecimalSeparator() {
    if (SeparatorOverride() != 0) return SeparatorOverride();
    const std::lconv* conv = std::localeconv();
    // Uses "." when the locale reports no decimal point or an empty one.
    return conv && conv->decimal_point && conv->decimal_point[0] ? conv->decimal_point[0] : '.';
}

void SetDecimalSeparator(char separator) {
    SeparatorOverride() = separator;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

int StrToIntDef(std::string_view text, int fallback) {
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return fallback;
    long long value = 0;
    // Parsed as long long so that values just past int, such as "3000000000", are caught by the
    // range check below. Text such as "12a" leaves end short and gives the fallback.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return fallback;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return fallback;
    return static_cast<int>(value);
}

double StrToFloatDef(std::string_view text, double fallback) {
    text = TrimBlanks(text);
    if (text.empty()) return fallback;
    const char separator = DecimalSeparator();
    std::string plain;
    plain.reserve(text.size());
    std::size_t i = 0;
    if (text[i] == '+' || text[i] == '-') plain += text[i++];
    // digits counts only the digits since the start or since the exponent mark, so "e5" and "1e"
    // both give the fallback.
    bool digits = false, point = false, exponent = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            plain += c;
        } else if (c == separator && !point && !exponent) {
            point = true;
            plain += '.';
        } else if ((c == 'e' || c == 'E') && digits && !exponent) {
            exponent = true;
            plain += 'e';
            if (i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-')) plain += text[++i];
            // Reset so the exponent must have digits of its own.
            digits = false;
        } else {
            return fallback;
        }
    }
    if (!digits) return fallback;
    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // An overflowing value such as "1e999" gives the fallback instead of infinity.
    if (error != std::errc{} || end != plain.data() + plain.size() || !std::isfinite(value)) return fallback;
    return value;
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view needle) {
    // Both copies keep byte-for-byte positions, so the found index is also valid in the original
    // text.
    return UpperAscii(text).find(UpperAscii(needle));
}

std::string FileStem(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // Only the last extension goes: "a/b.tar.gz" gives "b.tar", a name without a dot stays whole,
    // and ".profile" gives "".
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name);
}

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    std::string out(path);
    // A dot counts only after the last slash, so "dir.v2/file" keeps its folder's dot and just
    // gains the extension.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) out.resize(dot);
    out += extension;
    return out;
}

}  // namespace ardelio
