/*
 * Upper-cases only the bytes a to z and leaves every other byte, so non-ASCII letters keep their
 * case.
 */
#include "view3d/TextCase.h"

#include "GlobalClasses/UtilFunctions.h"

namespace ardelio {

std::string UpperCaseAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    return out;
}

}  // namespace ardelio
