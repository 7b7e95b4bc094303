/*
 * Turns the two menu tables from JSON text into lists of entries. The Load functions fetch the
 * text and hand it to the Parse functions, which check the table's outer shape first and then read
 * entry by entry. A fault in the outer shape yields an empty list, while an entry with a bad
 * required field is reported and skipped and the rest still load. An entry that reads well is kept
 * only when its templates are found.
 */
#include "menus/ContentTables.h"

#include "platform/core/ContentError.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/TextAsset.h"

#include <nlohmann/json.hpp>

#include <typeindex>

namespace {
using json = nlohmann::json;

// The table's list under `listKey`, or null after reporting why there is none.
const json* ListOf(const json& doc, const std::string& file, const char* listKey) {
    // The parse calls turn exceptions off, so broken text arrives here as a discarded value and
    // can be told apart from valid JSON of the wrong type.
    if (doc.is_discarded() || !doc.is_object()) {
        ContentError::Report(file, "", "an object",
                             doc.is_discarded() ? "text that is not JSON" : "another JSON value");
        return nullptr;
    }
    auto it = doc.find(listKey);
    if (it == doc.end() || !it->is_array()) {
        ContentError::Report(file, listKey, "a list", it == doc.end() ? "nothing" : it->type_name());
        return nullptr;
    }
    // Points into the caller's document, which has to outlive the use of the list.
    return &*it;
}

// The table's text, or nothing after reporting that there is none.
bool ReadTable(const std::string& resourcePath, std::string& out) {
    auto text = Resources::TryLoad<TextAsset>(resourcePath);
    if (!text) {
        ContentError::Report(resourcePath + ".json", "", "a content table", "no file");
        return false;
    }
    out = text->text();
    return true;
}

// On false, out keeps its earlier value. A number written as 3.0 is floating point to the parser,
// so it is refused just as a string is.
bool ReadInt(const json& entry, const char* key, int& out, const std::string& file, const std::string& at) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_number_integer()) {
        ContentError::Report(file, at + "." + key, "a whole number",
                             it == entry.end() ? "nothing" : it->dump());
        return false;
    }
    out = it->get<int>();
    return true;
}

// For optional texts: a missing key or a value of another type gives an empty string and no
// report, unlike ReadInt.
std::string ReadString(const json& entry, const char* key) {
    auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}
} // namespace

// Stops at the first gap among the eight: with Map2_1 to Map2_7 present and Map2_8 absent, chapter
// 2 does not count as existing.
bool ContentTables::ChapterMapsExist(int bigLevel) {
    for (int lv = 1; lv <= 8; ++lv)
        if (Resources::FindFile(typeid(Template),
                                "MapObject/Map/Map" + std::to_string(bigLevel) + "_" + std::to_string(lv))
                .empty())
            return false;
    return true;
}

bool ContentTables::CarTemplateExists(int carID) {
    return !Resources::FindFile(typeid(Template), "RoleCar/RoleCar" + std::to_string(carID)).empty();
}

std::vector<ChapterEntry> ContentTables::LoadChapters(const std::string& resourcePath) {
    std::string text;
    if (!ReadTable(resourcePath, text))
        return {};
    return ParseChapters(text, resourcePath + ".json");
}

std::vector<CarEntry> ContentTables::LoadCars(const std::string& resourcePath) {
    std::string text;
    if (!ReadTable(resourcePath, text))
        return {};
    return ParseCars(text, resourcePath + ".json");
}

std::vector<ChapterEntry> ContentTables::ParseChapters(std::string_view text, const std::string& file) {
    const json doc = json::parse(text, nullptr, false);
    std::vector<ChapterEntry> out;
    const json* list = ListOf(doc, file, "chapters");
    if (!list)
        return out;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& e = (*list)[i];
        const std::string at = "chapters[" + std::to_string(i) + "]";
        if (!e.is_object()) {
            ContentError::Report(file, at, "an object", e.type_name());
            continue;
        }
        ChapterEntry c;
        // The chain stops at the first bad field, so an entry with several is reported once.
        if (!ReadInt(e, "bigLevel", c.bigLevel, file, at) ||
            !ReadInt(e, "unlockStars", c.unlockStars, file, at) ||
            !ReadInt(e, "unlockMedals", c.unlockMedals, file, at))
            continue;
        c.name = ReadString(e, "name");
        // Absent maps are no content error: the chapter is left out and nothing is reported here.
        if (ChapterMapsExist(c.bigLevel))
            out.push_back(std::move(c));
    }
    return out;
}

std::vector<CarEntry> ContentTables::ParseCars(std::string_view text, const std::string& file) {
    const json doc = json::parse(text, nullptr, false);
    std::vector<CarEntry> out;
    const json* list = ListOf(doc, file, "cars");
    if (!list)
        return out;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& e = (*list)[i];
        const std::string at = "cars[" + std::to_string(i) + "]";
        if (!e.is_object()) {
            ContentError::Report(file, at, "an object", e.type_name());
            continue;
        }
        CarEntry c;
        if (!ReadInt(e, "carID", c.carID, file, at) || !ReadInt(e, "unlockStar", c.unlockStar, file, at))
            continue;
        c.name = ReadString(e, "name");
        auto need = e.find("isNeedStar");
        // Only a JSON true sets the flag; 1, "true" or a missing key leave it false without a
        // report.
        c.isNeedStar = need != e.end() && need->is_boolean() && need->get<bool>();
        auto paras = e.find("parameterStrings");
        // Elements that are not strings are dropped and the later ones move up, so ["a", 5, "b"]
        // gives a and b at indexes 0 and 1.
        if (paras != e.end() && paras->is_array())
            for (const json& p : *paras)
                if (p.is_string())
                    c.parameterStrings.push_back(p.get<std::string>());
        if (CarTemplateExists(c.carID))
            out.push_back(std::move(c));
    }
    return out;
}
