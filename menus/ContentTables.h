#pragma once
// The menus' two content tables, read from assets/Content: the chapters of the level selection and
// the cars of the carousel. Entries whose content is missing (a chapter's maps, a car's template)
// are left out, so the tables can list what is still being built, each with one line saying so.
// Format in docs/content.md.

#include <string>
#include <string_view>
#include <vector>

struct ChapterEntry {
    int bigLevel = 1;
    std::string name; // key of the string table
    int unlockStars = 0;
    int unlockMedals = 0;
};

struct CarEntry {
    int carID = 0;
    std::string name;                          // key of the string table
    std::vector<std::string> parameterStrings; // keys of the string table
    bool isNeedStar = false;
    int unlockStar = 0;
};

class ContentTables {
public:
    ContentTables() = delete;

    static constexpr const char* kChapters = "Content/Chapters";
    static constexpr const char* kCars = "Content/Cars";

    // Chapters in table order whose eight maps exist. A broken table reports a content error and
    // yields no chapters.
    static std::vector<ChapterEntry> LoadChapters(const std::string& resourcePath = kChapters);
    // Cars in table order whose template "RoleCar/RoleCar{carID}" exists.
    static std::vector<CarEntry> LoadCars(const std::string& resourcePath = kCars);

    // The same from a table's text; file names the table in content errors.
    static std::vector<ChapterEntry> ParseChapters(std::string_view text, const std::string& file);
    static std::vector<CarEntry> ParseCars(std::string_view text, const std::string& file);

    static bool ChapterMapsExist(int bigLevel);
    static bool CarTemplateExists(int carID);
};
