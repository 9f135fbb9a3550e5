#pragma once

#include <string>

namespace ardelio {

// The user-interface text with that number (0 to 166), in UTF-8; "No translation" otherwise.
std::string Text(int number);

}  // namespace ardelio
