#pragma once

#include <string>
#include <vector>

namespace ardelio {

// The languages the user interface speaks. Texts that go into files whose format depends on them
// are always taken in Polish.
enum class Language { Polish, English };

// The table holds the numbers 0 to 166 in order; texts added beside it take numbers from this
// one on.
inline constexpr int kFirstAddedText = 1000;

// The user-interface text with that number in the chosen language, in UTF-8; "No translation"
// when there is none.
std::string Text(int number);
std::string Text(Language language, int number);
bool HasText(Language language, int number);
// Every number that has a text, ascending.
std::vector<int> TextNumbers();

// The language of Text(number); Polish until the program chooses another.
void SetLanguage(Language language);
Language CurrentLanguage();

}  // namespace ardelio
