#pragma once
// Letter case of names in the 3D model: layer and texture names are compared ignoring case the
// way a Polish system does (UpperCasePolish); "ASCII letters only" tests use UpperCaseAscii.

#include <string>
#include <string_view>

#include "GlobalClasses/UtilFunctions.h"

namespace ardelio {

std::string UpperCaseAscii(std::string_view text);

}  // namespace ardelio
