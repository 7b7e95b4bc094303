/*
 * Turns the chapter and car tables from JSON text into entry lists, leaving out what cannot be
 * used and reporting the reason through ContentError. The load functions fetch the text and hand
 * it to the parse functions, which can also be given text directly. A table that cannot be read
 * gives an empty list, while a broken entry costs only itself. An entry's fields are read first,
 * and only then is it checked that its templates exist.
 */
#include "menus/ContentTables.h"

#include "platform/core/ContentError.h"
#include "platform/core/ContentJson.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/TextAsset.h"

#include <nlohmann/json.hpp>

#include <typeindex>

namespace {
using json = nlohmann::json;

// The table's list under `listKey`, or null after reporting why there is none.
const json* ListOf(const json& doc, const std::string& file, const char* listKey) {
    if (doc.is_discarded() || !doc.is_object()) {
        ContentError::Report(file, "", "an object",
                             doc.is_discarded() ? "text that is not JSON" : "another JSON value");
        return nullptr;
    }
    auto it = doc.find(listKey);
    if (it == doc.end() || !it->is_array()) {
        ContentError::Report(file, listKey, "a list",
                             it == doc.end() ? "nothing" : ContentJson::Describe(*it));
        return nullptr;
    }
    // Points into doc, so the caller must keep doc alive and unchanged while it walks the list.
    return &*it;
}

// The table's text, or nothing after reporting that there is none.
bool ReadTable(const std::string& resourcePath, std::string& out) {
    auto text = Resources::TryLoad<TextAsset>(resourcePath);
    if (!text) {
        // The extension is added for the report only; the lookup above uses the bare resource
        // path.
        ContentError::Report(resourcePath + ".json", "", "a content table", "no file");
        return false;
    }
    out = text->text();
    return true;
}

// Every field of the wrong type is its own line (a table is edited by hand); a missing optional
// field is not an error.
bool ReadInt(const json& entry, const char* key, int& out, const std::string& file, const std::string& at) {
    // Takes integers only: 3 passes, while 3.0, "3" and a missing key are reported. out is written
    // on success alone, so after a failure it still holds what the caller put there. The upper
    // limit also keeps the cast to int in range.
    auto it = entry.find(key);
    double n = 0;
    if (it == entry.end() || !it->is_number_integer() || !ContentJson::NumberWithin(*it, 0, 1e6, &n)) {
        ContentError::Report(file, at + "." + key, "a whole number 0..1000000",
                             it == entry.end() ? "nothing" : ContentJson::Describe(*it));
        return false;
    }
    out = static_cast<int>(n);
    return true;
}

// A missing key and a wrong type both give an empty string, but only the wrong type is reported.
// Neither makes the caller drop the entry.
std::string ReadString(const json& entry, const char* key, const std::string& file, const std::string& at) {
    auto it = entry.find(key);
    if (it == entry.end())
        return {};
    if (!it->is_string()) {
        ContentError::Report(file, at + "." + key, "a string-table key", ContentJson::Describe(*it));
        return {};
    }
    return it->get<std::string>();
}

// Follows the same rule as ReadString with false as the fallback: a 1 or "true" in the table is
// reported and read as false.
bool ReadBool(const json& entry, const char* key, const std::string& file, const std::string& at) {
    auto it = entry.find(key);
    if (it == entry.end())
        return false;
    if (!it->is_boolean()) {
        ContentError::Report(file, at + "." + key, "true or false", ContentJson::Describe(*it));
        return false;
    }
    return it->get<bool>();
}
} // namespace

// For chapter 3 this looks for Map3_1 to Map3_8 and stops at the first one that is missing.
bool ContentTables::ChapterMapsExist(int bigLevel) {
    for (int lv = 1; lv <= 8; ++lv)
        if (Resources::FindFile(typeid(Template),
                                "MapObject/Map/Map" + std::to_string(bigLevel) + "_" + std::to_string(lv))
                .empty())
            return false;
    return true;
}

// CarShowcase::Build loads its model from this same path, RoleCar/RoleCar6 for car 6, so the two
// must be changed together.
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

// file only names the table in the reports; nothing is opened under that name here.
std::vector<ChapterEntry> ContentTables::ParseChapters(std::string_view text, const std::string& file) {
    const json doc = ContentJson::Parse(text);
    std::vector<ChapterEntry> out;
    const json* list = ListOf(doc, file, "chapters");
    if (!list)
        return out;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& e = (*list)[i];
        // Positions in reports count from 0: a bad level in the third entry is reported at
        // chapters[2].bigLevel.
        const std::string at = "chapters[" + std::to_string(i) + "]";
        if (!e.is_object()) {
            ContentError::Report(file, at, "an object", ContentJson::Describe(e));
            continue;
        }
        ChapterEntry c;
        // Every field is read (and each wrong one reported) before a broken entry is left out.
        const bool hasLevel = ReadInt(e, "bigLevel", c.bigLevel, file, at);
        const bool hasStars = ReadInt(e, "unlockStars", c.unlockStars, file, at);
        const bool hasMedals = ReadInt(e, "unlockMedals", c.unlockMedals, file, at);
        // The results are joined only after all three reads. Chaining the calls themselves with &&
        // would stop at the first bad field and leave the later ones unreported.
        const bool whole = hasLevel && hasStars && hasMedals;
        c.name = ReadString(e, "name", file, at);
        // A number that failed to read left its default in c, so the map check below must not run
        // on it.
        if (!whole)
            continue;
        if (ChapterMapsExist(c.bigLevel))
            out.push_back(std::move(c));
        else // still being built, or a typing error: either way the table says so
            ContentError::Report(file, at + ".bigLevel",
                                 "a chapter whose eight maps MapObject/Map/Map" + std::to_string(c.bigLevel) +
                                     "_1..8 exist",
                                 "some missing; the chapter is not listed");
    }
    return out;
}

std::vector<CarEntry> ContentTables::ParseCars(std::string_view text, const std::string& file) {
    const json doc = ContentJson::Parse(text);
    std::vector<CarEntry> out;
    const json* list = ListOf(doc, file, "cars");
    if (!list)
        return out;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& e = (*list)[i];
        const std::string at = "cars[" + std::to_string(i) + "]";
        if (!e.is_object()) {
            ContentError::Report(file, at, "an object", ContentJson::Describe(e));
            continue;
        }
        CarEntry c;
        const bool hasId = ReadInt(e, "carID", c.carID, file, at);
        const bool hasUnlock = ReadInt(e, "unlockStar", c.unlockStar, file, at);
        const bool whole = hasId && hasUnlock;
        c.name = ReadString(e, "name", file, at);
        c.isNeedStar = ReadBool(e, "isNeedStar", file, at);
        // An entry without parameterStrings matches neither branch and keeps an empty list, with
        // no report. A value that is not an array is reported, yet the car can still be listed.
        if (auto paras = e.find("parameterStrings"); paras != e.end() && !paras->is_array()) {
            ContentError::Report(file, at + ".parameterStrings", "an array of string-table keys",
                                 ContentJson::Describe(*paras));
        } else if (paras != e.end()) {
            for (size_t k = 0; k < paras->size(); ++k) {
                const json& p = (*paras)[k];
                // A wrong element is left out, not replaced by a blank, so the ones after it move
                // up: ["a", 5, "b"] reports parameterStrings[1] and stores "b" at index 1.
                if (p.is_string())
                    c.parameterStrings.push_back(p.get<std::string>());
                else
                    ContentError::Report(file, at + ".parameterStrings[" + std::to_string(k) + "]",
                                         "a string-table key", ContentJson::Describe(p));
            }
        }
        // Only the two numbers decide whether the car is dropped here; a bad name, flag or
        // parameter has been reported and replaced by its fallback.
        if (!whole)
            continue;
        // Listed cars keep the table's order, and a carID that appears twice is listed twice.
        if (CarTemplateExists(c.carID))
            out.push_back(std::move(c));
        else
            ContentError::Report(file, at + ".carID",
                                 "a car with a template RoleCar/RoleCar" + std::to_string(c.carID),
                                 "none; the car is not listed");
    }
    return out;
}
