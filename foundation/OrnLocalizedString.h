#pragma once
// Texts by key, one table per system-language name ("English", ...), loaded from every file
// of the resource folder "LocalizedString" when first asked for.

#include "foundation/OrnSingleton.h"

#include <map>
#include <string>
#include <string_view>

class OrnLocalizedString : public OrnSingleton<OrnLocalizedString> {
public:
    OrnLocalizedString();

    // The text of key in the system language, or in the default language when the system
    // language has no table; "" when the key is missing.
    std::string LocalizedString(const std::string& key) const;
    std::string LocalizedString(const std::string& key, const std::string& language) const;

    // Reads one table file's text into table (key -> text). A file that is not a JSON object
    // is reported and gives false; a value that is not text is reported and left out, so its
    // key shows as itself.
    static bool ParseTable(std::string_view text, const std::string& file,
                           std::map<std::string, std::string>& table);

    std::string defaultLanguage = "English";
    // Each table is the file's JSON object text, parsed on load; kept as key -> text.
    std::map<std::string, std::map<std::string, std::string>> dicLocalizedStrings;
};
