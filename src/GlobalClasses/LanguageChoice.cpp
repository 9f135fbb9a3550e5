/*
 * Picks the interface language from the command-line option, the setting and the locale variables.
 * Names are normalised by trimming spaces and tabs and lower-casing ASCII letters.
 */
#include "GlobalClasses/LanguageChoice.h"

namespace ardelio {

namespace {

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool EqualsLower(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only ASCII letters are lowered, so "PL" matches "pl".
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lower[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<Language> ParseLanguageName(std::string_view name) {
    name = TrimBlanks(name);
    if (EqualsLower(name, "pl")) return Language::Polish;
    if (EqualsLower(name, "en")) return Language::English;
    return std::nullopt;
}

Language LanguageOfLocale(std::string_view locale) {
    // The prefix test is case-sensitive: "pl_PL.UTF-8" gives Polish, while "PL_pl" gives English.
    return locale.starts_with("pl") ? Language::Polish : Language::English;
}

Language ChooseLanguage(const LanguageSources& sources) {
    if (const auto chosen = ParseLanguageName(sources.option)) return *chosen;
    if (const auto chosen = ParseLanguageName(sources.setting)) return *chosen;
    // The first non-empty variable decides, even when it is not Polish. For example, LC_ALL=C with
    // LANG=pl_PL gives English.
    for (const std::string* variable : {&sources.lcAll, &sources.lcMessages, &sources.lang})
        if (!variable->empty()) return LanguageOfLocale(*variable);
    return Language::English;
}

}  // namespace ardelio
