#include "services/HouseAdCatalog.h"

#include "foundation/OrnLocalizedString.h"
#include "foundation/PrefKeys.h"
#include "foundation/TextFormat.h"
#include "platform/core/ContentError.h"
#include "platform/core/ContentJson.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Resources.h"
#include "platform/core/TextAsset.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace {
using nlohmann::json;

std::optional<json> LoadTable(const char* path, const char* file) {
    auto text = Resources::TryLoad<TextAsset>(path);
    if (!text) {
        ContentError::ReportMessage(file, "is missing");
        return std::nullopt;
    }
    json doc = ContentJson::Parse(text->text());
    if (doc.is_discarded() || !doc.is_object()) {
        ContentError::ReportMessage(file, "is not a JSON object");
        return std::nullopt;
    }
    return doc;
}

int IntOf(const json& o, const char* key) {
    auto it = o.find(key);
    double n = 0;
    return it != o.end() && it->is_number_integer() && ContentJson::NumberWithin(*it, -1e9, 1e9, &n)
               ? static_cast<int>(n)
               : 0;
}
std::string StringOf(const json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string Text(const std::string& key) {
    std::string t = OrnLocalizedString::Instance().LocalizedString(key);
    return t.empty() ? key : t;
}

// {chapter name, stars needed, medals needed} of the first locked chapter.
std::optional<std::vector<std::string>> LockedChapter(int stars, int medals) {
    auto doc = LoadTable("Content/Chapters", "Content/Chapters.json");
    if (!doc || !doc->contains("chapters") || !(*doc)["chapters"].is_array())
        return std::nullopt;
    for (const json& c : (*doc)["chapters"]) {
        if (!c.is_object())
            continue;
        const int needStars = IntOf(c, "unlockStars"), needMedals = IntOf(c, "unlockMedals");
        if (stars < needStars || medals < needMedals)
            return std::vector<std::string>{Text(StringOf(c, "name")), std::to_string(needStars),
                                            std::to_string(needMedals), std::to_string(stars),
                                            std::to_string(medals)};
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> LockedCar(int medals) {
    auto doc = LoadTable("Content/Cars", "Content/Cars.json");
    if (!doc || !doc->contains("cars") || !(*doc)["cars"].is_array())
        return std::nullopt;
    for (const json& c : (*doc)["cars"]) {
        if (!c.is_object())
            continue;
        const bool needs =
            c.contains("isNeedStar") && c["isNeedStar"].is_boolean() && c["isNeedStar"].get<bool>();
        const int need = IntOf(c, "unlockStar");
        if (needs && medals < need)
            return std::vector<std::string>{Text(StringOf(c, "name")), std::to_string(need),
                                            std::to_string(medals)};
    }
    return std::nullopt;
}

// The first open level of an open chapter without a gold medal.
std::optional<std::vector<std::string>> LevelWithoutGold(int stars, int medals) {
    auto doc = LoadTable("Content/Chapters", "Content/Chapters.json");
    if (!doc || !doc->contains("chapters") || !(*doc)["chapters"].is_array())
        return std::nullopt;
    for (const json& c : (*doc)["chapters"]) {
        if (!c.is_object() || stars < IntOf(c, "unlockStars") || medals < IntOf(c, "unlockMedals"))
            continue;
        const int chapter = IntOf(c, "bigLevel");
        for (int level = 1; level <= 8; ++level) {
            const bool open =
                level == 1 || PlayerPrefs::GetInt(PrefKeys::UnlockLevel(chapter, level), 0) == 1;
            if (open && PlayerPrefs::GetInt(PrefKeys::Medal(chapter, level), 0) <= 2)
                return std::vector<std::string>{PrefKeys::LevelLabel(chapter, level)};
        }
    }
    return std::nullopt;
}
} // namespace

std::vector<HouseAdSdk::Creative> HouseAdCatalog::Build() {
    std::vector<HouseAdSdk::Creative> out;
    auto doc = LoadTable("Ads/HouseAds", "Ads/HouseAds.json");
    if (!doc)
        return out;
    if (!doc->contains("ads") || !(*doc)["ads"].is_array()) {
        ContentError::Report("Ads/HouseAds.json", "ads", "an array",
                             doc->contains("ads") ? (*doc)["ads"].type_name() : "nothing");
        return out;
    }
    const int stars = PlayerPrefs::GetInt(PrefKeys::TotalStarNum, 0);
    const int medals = PlayerPrefs::GetInt(PrefKeys::TotalGlodMedalNum, 0);
    const json& ads = (*doc)["ads"];
    for (size_t i = 0; i < ads.size(); ++i) {
        const json& ad = ads[i];
        const std::string kind = ad.is_object() ? StringOf(ad, "kind") : "";
        std::optional<std::vector<std::string>> args;
        if (kind == "chapter")
            args = LockedChapter(stars, medals);
        else if (kind == "car")
            args = LockedCar(medals);
        else if (kind == "gold")
            args = LevelWithoutGold(stars, medals);
        else if (kind == "always")
            args = std::vector<std::string>{};
        else {
            ContentError::Report("Ads/HouseAds.json", "ads[" + std::to_string(i) + "].kind",
                                 "chapter, car, gold or always", kind.empty() ? "nothing" : kind);
            continue;
        }
        if (args)
            out.push_back({TextFormat::Fill(Text(StringOf(ad, "headline")), *args),
                           TextFormat::Fill(Text(StringOf(ad, "body")), *args)});
    }
    return out;
}
