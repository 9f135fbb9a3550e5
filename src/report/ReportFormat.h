#pragma once
// How the bill shows its numbers: money as currency with 2 decimals, quantities with the "#.##"
// pattern (at most two decimals, no trailing zeros, no leading zero, nothing at all for 0).

#include <string>

namespace ardelio {

enum class ReportNumbers {
    kLocale,  // the process locale: its currency format ("12,50 zł"), its decimal separator
    kPlain,   // a decimal point, 2 decimals, no currency sign (the command-line bill)
};

// "#.##" with the given decimal separator: 13 → "13", 2.5 → "2.5", 0.25 → ".25", 0 → "".
std::string FormatHashPattern(double value, char decimalSeparator);
std::string FormatQuantity(double value, ReportNumbers numbers);
std::string FormatMoney(double value, ReportNumbers numbers);
// Today's date in the process locale's short date format.
std::string ShortDateToday();

// A price kept as a 32-bit float, as the decimal number it was written as (19.99f → 19.99).
double PriceOf(float price);

}  // namespace ardelio
