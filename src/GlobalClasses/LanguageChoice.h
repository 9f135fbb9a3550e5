#pragma once
// Which language the user interface speaks: the command line's choice, else the settings', else
// the locale's.

#include <optional>
#include <string>
#include <string_view>

#include "GlobalClasses/TextTable.h"

namespace ardelio {

struct LanguageSources {
    std::string option;      // ardelio --lang
    std::string setting;     // [ui] language
    std::string lcAll;       // $LC_ALL
    std::string lcMessages;  // $LC_MESSAGES
    std::string lang;        // $LANG
};

// "pl" or "en", ignoring ASCII letter case and blanks around; nullopt for anything else.
std::optional<Language> ParseLanguageName(std::string_view name);
// Polish for a locale name that begins with "pl", English for any other (and for none).
Language LanguageOfLocale(std::string_view locale);
// An option or setting that names no language is passed over. The locale's variables count in
// the order the C library reads them for messages: LC_ALL, LC_MESSAGES, LANG.
Language ChooseLanguage(const LanguageSources& sources);

}  // namespace ardelio
