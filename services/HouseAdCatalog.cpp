/*
 * Turns a JSON list of ads into headline and body texts filled with the player's progress. Build
 * gathers the table texts, the stored progress and the string lookup into a Sources, and BuildFrom
 * works from that alone, so it can be run on other inputs. BuildFrom walks the list in order,
 * picks a Reader method by the ad's kind and fills both patterns with the values it returns. An
 * empty result from that method drops the ad without a report, while an unknown kind or an
 * overlong text is reported and skipped.
 */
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

#include <climits>
#include <cstdint>
#include <optional>

namespace {
using nlohmann::json;
constexpr const char* kAdsFile = "Ads/HouseAds.json";
constexpr const char* kChaptersFile = "Content/Chapters.json";
constexpr const char* kCarsFile = "Content/Cars.json";

// path is the resource name to load, while file only names the table in reports. A missing file is
// reported here, and ParseTable then stays silent about it, so it is reported once.
std::optional<std::string> LoadText(const char* path, const char* file) {
    auto text = Resources::TryLoad<TextAsset>(path);
    if (!text) {
        ContentError::ReportMessage(file, "is missing");
        return std::nullopt;
    }
    return text->text();
}

std::optional<json> ParseTable(std::optional<std::string_view> text, const char* file) {
    if (!text)
        return std::nullopt;
    json doc = ContentJson::Parse(*text); // nesting bounded
    if (doc.is_discarded() || !doc.is_object()) {
        ContentError::ReportMessage(file, "is not a JSON object");
        return std::nullopt;
    }
    return doc;
}

// The array under `key`, or null.
const json* ArrayOf(const std::optional<json>& doc, const char* key) {
    if (!doc)
        return nullptr;
    // The result points into doc, so it holds only while that table lives and is not assigned
    // again.
    auto it = doc->find(key);
    return it != doc->end() && it->is_array() ? &*it : nullptr;
}

// A missing key, a string or a fraction such as 2.5 reads as 0, so a chapter without unlockStars
// asks for no stars.
int IntOf(const json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number_integer())
        return 0;
    // A number past int's range (1e30 as an integer literal, 2^63) reads as the nearest int.
    if (it->is_number_unsigned())
        return it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : it->get<int>();
    // Unsigned values have returned above, since one past the signed 64-bit range would not
    // survive this conversion. Here -3000000000 becomes INT_MIN.
    const std::int64_t v = it->get<std::int64_t>();
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}
std::string StringOf(const json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Keeps a reference to the Sources, which must outlive it. BuildFrom fills the tables on demand; a
// table left empty makes the methods that use it return nothing.
struct Reader {
    const HouseAdCatalog::Sources& in;
    std::optional<json> chapters, cars;

    // Falls back to the key itself when there is no lookup or it gives an empty text, so a missing
    // translation shows as its key instead of a blank.
    std::string Words(const std::string& key) const {
        std::string t = in.words ? in.words(key) : std::string();
        return t.empty() ? key : t;
    }

    // {chapter name, stars needed, medals needed, stars, medals} of the first locked chapter.
    std::optional<std::vector<std::string>> LockedChapter() const {
        const json* list = ArrayOf(chapters, "chapters");
        if (!list)
            return std::nullopt;
        for (const json& c : *list) {
            if (!c.is_object())
                continue;
            const int needStars = IntOf(c, "unlockStars"), needMedals = IntOf(c, "unlockMedals");
            // Falling short on either count locks the chapter. With 30 stars and 5 medals needed,
            // a player with 40 and 3 gets the name, "30", "5", "40", "3"; that order is what the
            // ad's patterns are filled from.
            if (in.stars < needStars || in.medals < needMedals)
                return std::vector<std::string>{Words(StringOf(c, "name")), std::to_string(needStars),
                                                std::to_string(needMedals), std::to_string(in.stars),
                                                std::to_string(in.medals)};
        }
        return std::nullopt;
    }

    std::optional<std::vector<std::string>> LockedCar() const {
        const json* list = ArrayOf(cars, "cars");
        if (!list)
            return std::nullopt;
        for (const json& c : *list) {
            if (!c.is_object())
                continue;
            const auto needs = c.find("isNeedStar");
            const int need = IntOf(c, "unlockStar");
            // unlockStar is compared with the medals, not the stars, despite its name. It counts
            // only when isNeedStar is a true boolean: a need of 10 with 4 medals held gives the
            // name, "10", "4".
            if (needs != c.end() && needs->is_boolean() && needs->get<bool>() && in.medals < need)
                return std::vector<std::string>{Words(StringOf(c, "name")), std::to_string(need),
                                                std::to_string(in.medals)};
        }
        return std::nullopt;
    }

    // The first open level of an open chapter without a gold medal.
    std::optional<std::vector<std::string>> LevelWithoutGold() const {
        const json* list = ArrayOf(chapters, "chapters");
        if (!list)
            return std::nullopt;
        for (const json& c : *list) {
            // Uses the same two needs as LockedChapter, reversed: a chapter short on either is
            // passed over.
            if (!c.is_object() || in.stars < IntOf(c, "unlockStars") || in.medals < IntOf(c, "unlockMedals"))
                continue;
            const int chapter = IntOf(c, "bigLevel");
            for (int level = 1; level <= 8; ++level) {
                const bool open = level == 1 || (in.levelOpen && in.levelOpen(chapter, level));
                // A value of 3 or more counts as gold, so 0, which Build supplies when nothing is
                // stored, up to 2 selects the level. Without a medal function, level 1 of the
                // first open chapter is chosen.
                if (open && (!in.medal || in.medal(chapter, level) <= 2))
                    return std::vector<std::string>{PrefKeys::LevelLabel(chapter, level)};
            }
        }
        return std::nullopt;
    }
};
} // namespace

std::vector<HouseAdSdk::Creative> HouseAdCatalog::Build() {
    const std::optional<std::string> ads = LoadText("Ads/HouseAds", kAdsFile);
    const std::optional<std::string> chapters = LoadText("Content/Chapters", kChaptersFile);
    const std::optional<std::string> cars = LoadText("Content/Cars", kCarsFile);
    // Its table fields are views into the three strings above, which must stay alive until
    // BuildFrom returns. A table that did not load keeps its field unset.
    Sources s;
    if (ads)
        s.ads = *ads;
    if (chapters)
        s.chapters = *chapters;
    if (cars)
        s.cars = *cars;
    s.stars = PlayerPrefs::GetInt(PrefKeys::TotalStarNum, 0);
    s.medals = PlayerPrefs::GetInt(PrefKeys::TotalGlodMedalNum, 0);
    s.levelOpen = [](int chapter, int level) {
        // Only a stored 1 means open; a level with no entry reads 0 and is closed.
        return PlayerPrefs::GetInt(PrefKeys::UnlockLevel(chapter, level), 0) == 1;
    };
    s.medal = [](int chapter, int level) { return PlayerPrefs::GetInt(PrefKeys::Medal(chapter, level), 0); };
    s.words = [](const std::string& key) { return OrnLocalizedString::Instance().LocalizedString(key); };
    return BuildFrom(s);
}

// Gives at most one creative per ad, in list order, and an empty list when the ads table cannot be
// used.
std::vector<HouseAdSdk::Creative> HouseAdCatalog::BuildFrom(const Sources& sources) {
    std::vector<HouseAdSdk::Creative> out;
    const std::optional<json> doc = ParseTable(sources.ads, kAdsFile);
    if (!doc)
        return out;
    const json* ads = ArrayOf(doc, "ads");
    if (!ads) {
        ContentError::Report(kAdsFile, "ads", "an array",
                             doc->contains("ads") ? (*doc)["ads"].type_name() : "nothing");
        return out;
    }
    // Reported once for the whole list: with 70 ads, the first 64 are read and the last 6 ignored.
    if (ads->size() > kMaxAds)
        ContentError::Report(kAdsFile, "ads", "at most " + std::to_string(kMaxAds) + " ads",
                             std::to_string(ads->size()) + "; the rest are left out");
    // The other tables are read only when an ad asks about them.
    Reader reader{sources, std::nullopt, std::nullopt};
    // These record that a read was tried, not that it worked, so a broken table is reported once
    // and not again for each ad that needs it.
    bool chaptersRead = false, carsRead = false;
    for (size_t i = 0; i < ads->size() && i < kMaxAds; ++i) {
        const json& ad = (*ads)[i];
        const std::string where = "ads[" + std::to_string(i) + "]";
        // An entry that is not an object gets an empty kind and ends in the report below as
        // "nothing".
        const std::string kind = ad.is_object() ? StringOf(ad, "kind") : "";
        if ((kind == "chapter" || kind == "gold") && !chaptersRead) {
            reader.chapters = ParseTable(sources.chapters, kChaptersFile);
            chaptersRead = true;
        }
        if (kind == "car" && !carsRead) {
            reader.cars = ParseTable(sources.cars, kCarsFile);
            carsRead = true;
        }
        std::optional<std::vector<std::string>> args;
        if (kind == "chapter")
            args = reader.LockedChapter();
        else if (kind == "car")
            args = reader.LockedCar();
        else if (kind == "gold")
            args = reader.LevelWithoutGold();
        else if (kind == "always")
            args = std::vector<std::string>{};
        else {
            ContentError::Report(kAdsFile, where + ".kind", "chapter, car, gold or always",
                                 kind.empty() ? "nothing" : kind);
            continue;
        }
        // An "always" ad passes here because its list is present though empty; only a missing list
        // means there is no subject.
        if (!args)
            continue;
        const std::string headline = reader.Words(StringOf(ad, "headline"));
        const std::string body = reader.Words(StringOf(ad, "body"));
        // Measured on the looked-up words, not their keys, and before Fill, so both the patterns
        // and the values put into them are bounded. The sizes are bytes, so accented letters in
        // UTF-8 count more than once.
        bool fits = headline.size() <= kMaxPatternBytes && body.size() <= kMaxPatternBytes;
        for (const std::string& a : *args)
            fits = fits && a.size() <= kMaxNameBytes;
        if (!fits) {
            ContentError::Report(kAdsFile, where,
                                 "a headline and body of at most " + std::to_string(kMaxPatternBytes) +
                                     " bytes and names of at most " + std::to_string(kMaxNameBytes),
                                 "longer ones; the ad is left out");
            continue;
        }
        out.push_back({TextFormat::Fill(headline, *args), TextFormat::Fill(body, *args)});
    }
    return out;
}
