#include "foundation/OrnLocalizedString.h"

#include "platform/core/Application.h"
#include "platform/core/ContentError.h"
#include "platform/core/Resources.h"
#include "platform/core/TextAsset.h"

#include <nlohmann/json.hpp>

OrnLocalizedString::OrnLocalizedString() {
    for (const auto& text : Resources::LoadAll<TextAsset>("LocalizedString")) {
        const std::string name = text->name();
        const auto doc = nlohmann::json::parse(text->text(), nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            ContentError::Report("LocalizedString/" + name + ".json", "", "an object of texts by key",
                                 doc.is_discarded() ? "text that is not JSON" : "another JSON value");
            continue;
        }
        auto& table = dicLocalizedStrings[name];
        table.clear();
        for (auto it = doc.begin(); it != doc.end(); ++it)
            table[it.key()] = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
    }
}

std::string OrnLocalizedString::LocalizedString(const std::string& key) const {
    return LocalizedString(key, Application::systemLanguage());
}

std::string OrnLocalizedString::LocalizedString(const std::string& key, const std::string& language) const {
    auto table = dicLocalizedStrings.find(language);
    if (table == dicLocalizedStrings.end())
        table = dicLocalizedStrings.find(defaultLanguage);
    if (table == dicLocalizedStrings.end())
        return {};
    auto it = table->second.find(key);
    return it == table->second.end() ? std::string() : it->second;
}
