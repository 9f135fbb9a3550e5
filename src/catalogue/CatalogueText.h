#pragma once
// Text helpers of the catalogue readers: numbers as the user's locale writes them, and the
// letter-case rules the catalogue files were made with.

#include <string>
#include <string_view>

#include "GlobalClasses/UtilFunctions.h"

namespace ardelio {

// The decimal separator of the user's locale (from the C library's locale unless set).
char DecimalSeparator();
// Overrides the separator (0 goes back to the locale's).
void SetDecimalSeparator(char separator);

// A whole number (optional sign, surrounding blanks allowed) in 32 bits, else fallback.
int StrToIntDef(std::string_view text, int fallback);
// A number with the locale's decimal separator (optional exponent, surrounding blanks
// allowed), else fallback. Thousands separators are not numbers.
double StrToFloatDef(std::string_view text, double fallback);

std::string_view TrimBlanks(std::string_view text);
// Upper-cases a to z only; every other byte stays.
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);
// Position of needle in text ignoring ASCII letter case, npos when absent.
std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view needle);

// The file name of a path without folder ("/" or "\" separated) and extension.
std::string FileStem(std::string_view path);
// path with its extension (from the last "." of the file name) replaced by extension.
std::string ChangeFileExt(std::string_view path, std::string_view extension);

}  // namespace ardelio
