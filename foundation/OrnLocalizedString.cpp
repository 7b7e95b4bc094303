/*
 * Loads the language tables and looks texts up in them. The constructor runs each asset through
 * ParseTable and files the result under the asset's name, so that name must equal the language
 * name a lookup asks for. Lookups pick one table first and then search only that one for the key.
 */
#include "foundation/OrnLocalizedString.h"

#include "platform/core/Application.h"
#include "platform/core/ContentError.h"
#include "platform/core/ContentJson.h"
#include "platform/core/Resources.h"
#include "platform/core/TextAsset.h"

#include <nlohmann/json.hpp>

OrnLocalizedString::OrnLocalizedString() {
    for (const auto& text : Resources::LoadAll<TextAsset>("LocalizedString")) {
        const std::string name = text->name();
        std::map<std::string, std::string> table;
        // A file that fails to parse gets no entry, so lookups for its language use the default
        // table.
        if (ParseTable(text->text(), "LocalizedString/" + name + ".json", table))
            dicLocalizedStrings[name] = std::move(table);
    }
}

bool OrnLocalizedString::ParseTable(std::string_view text, const std::string& file,
                                    std::map<std::string, std::string>& table) {
    // Cleared first, so nothing from an earlier call mixes in and a false return leaves the table
    // empty.
    table.clear();
    std::string syntax;
    const auto doc = ContentJson::Parse(text, &syntax);
    if (doc.is_discarded() || !doc.is_object()) {
        ContentError::Report(file, "", "an object of texts by key",
                             doc.is_discarded() ? "text that is not JSON (" + syntax + ")"
                                                : "another JSON value");
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!it.value().is_string()) {
            ContentError::Report(file, "/" + it.key(), "a text", std::string(it.value().type_name()));
            continue;
        }
        table[it.key()] = it.value().get<std::string>();
    }
    return true;
}

std::string OrnLocalizedString::LocalizedString(const std::string& key) const {
    return LocalizedString(key, Application::systemLanguage());
}

std::string OrnLocalizedString::LocalizedString(const std::string& key, const std::string& language) const {
    auto table = dicLocalizedStrings.find(language);
    // The fallback is per table, not per key: a key absent from the language's own table gives ""
    // even when the default table has it.
    if (table == dicLocalizedStrings.end())
        table = dicLocalizedStrings.find(defaultLanguage);
    if (table == dicLocalizedStrings.end())
        return {};
    auto it = table->second.find(key);
    return it == table->second.end() ? std::string() : it->second;
}
