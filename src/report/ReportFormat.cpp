/*
 * Turns numbers into the bill's texts. Fixed2 gives a two-decimal string with a point whatever the
 * locale; FormatHashPattern trims it to "#.##", and FormatMoney uses it for plain output and as a
 * fallback. Locale output takes the decimal separator from localeconv and money from strfmon.
 * ShortDateToday formats the local date with strftime, and PriceOf turns a float price back into
 * the decimal it was written as.
 */
#include "report/ReportFormat.h"

#include <monetary.h>

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <ctime>
#include <string_view>

namespace ardelio {

namespace {

// Fixed with 2 decimals, a decimal point whatever the locale.
std::string Fixed2(double value) {
    // 400 characters hold any finite double in fixed notation; to_chars rounds to 2 decimals.
    std::array<char, 400> text{};
    const auto [end, ec] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 2);
    if (ec != std::errc()) return {};
    return std::string(text.data(), end);
}

char LocaleDecimalSeparator() {
    const std::lconv* conv = std::localeconv();
    return conv && conv->decimal_point && conv->decimal_point[0] ? conv->decimal_point[0] : '.';
}

}  // namespace

std::string FormatHashPattern(double value, char decimalSeparator) {
    // inf and nan are passed on as Fixed2 writes them.
    if (!std::isfinite(value)) return Fixed2(value);
    std::string text = Fixed2(value);
    const auto point = text.find('.');
    // Trailing zeros are trimmed only after a point. "2.50" becomes "2.5", "13.00" becomes "13",
    // and "0.00" becomes "0", which the next steps turn into "". "0.25" becomes ".25".
    if (point != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    const bool negative = !text.empty() && text.front() == '-';
    std::string_view digits(text);
    if (negative) digits.remove_prefix(1);
    // "#" before the point shows no leading zero.
    if (digits.starts_with('0')) digits.remove_prefix(1);
    if (digits.empty()) return {};
    std::string result = negative ? "-" : "";
    for (char c : digits)
        result += c == '.' ? decimalSeparator : c;
    return result;
}

std::string FormatQuantity(double value, ReportNumbers numbers) {
    return FormatHashPattern(value, numbers == ReportNumbers::kPlain ? '.' : LocaleDecimalSeparator());
}

std::string FormatMoney(double value, ReportNumbers numbers) {
    if (numbers == ReportNumbers::kPlain || !std::isfinite(value)) return Fixed2(value);
    std::array<char, 512> text{};
    // "%.2n" is the locale's national currency format with 2 decimals; an error gives Fixed2
    // instead.
    const ssize_t length = strfmon(text.data(), text.size(), "%.2n", value);
    if (length < 0) return Fixed2(value);
    return std::string(text.data(), static_cast<std::size_t>(length));
}

std::string ShortDateToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return {};
    std::array<char, 128> text{};
    // strftime returns 0 when the text does not fit, giving "".
    const std::size_t length = std::strftime(text.data(), text.size(), "%x", &local);
    return std::string(text.data(), length);
}

double PriceOf(float price) {
    std::array<char, 64> text{};
    // to_chars writes the shortest text that reads back as the same float, such as "19.99".
    // from_chars reads that text as a double, giving the double nearest 19.99 rather than the
    // widened float. If to_chars fails, the widened float is kept.
    const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), price);
    double value = price;
    if (ec == std::errc()) std::from_chars(text.data(), end, value);
    return value;
}

}  // namespace ardelio
