/*
 * Maps level names to file paths under the data folder, and paths back to names. The path builders
 * only join strings, while IsValidName decides which names may be kept; Names, NameOf and
 * FreeName's numbered candidates pass through it. Names reads the folder afresh at each call and
 * sorts with NaturalLess, and After searches that list with the same ordering, so the two must not
 * diverge. No state is held between calls, so results follow the disk as it is at that moment.
 */
#include "foundation/OwnLevels.h"

#include "platform/core/Application.h"
#include "platform/core/OutsideFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {
constexpr const char* kMapExtension = ".json";
constexpr const char* kGhostExtension = ".ghost";

// Only the characters of s are lowered, so tail must already be in lower case.
bool EndsWithNoCase(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() &&
           std::equal(tail.begin(), tail.end(), s.end() - static_cast<std::ptrdiff_t>(tail.size()),
                      [](char t, char c) { return std::tolower(static_cast<unsigned char>(c)) == t; });
}

// "Level 2" before "Level 10": runs of digits compare as numbers, the rest byte by byte.
bool NaturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = std::isdigit(static_cast<unsigned char>(a[i])),
                   db = std::isdigit(static_cast<unsigned char>(b[j]));
        if (da && db) {
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei])))
                ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej])))
                ++ej;
            // Without leading zeros the longer run is the larger number.
            std::string_view x(a.data() + i, ei - i), y(b.data() + j, ej - j);
            // One digit is kept, so "000" compares as "0" and not as an empty run.
            while (x.size() > 1 && x.front() == '0')
                x.remove_prefix(1);
            while (y.size() > 1 && y.front() == '0')
                y.remove_prefix(1);
            // "2" against "10" is settled here by length, 1 < 2. No run is converted to an
            // integer, so a very long one cannot overflow.
            if (x.size() != y.size())
                return x.size() < y.size();
            if (x != y)
                return x < y;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    // At least one string is used up here, and the one with nothing left sorts first. When both
    // are, as with "Level 02" and "Level 2", plain byte order decides, so different names never
    // compare equal; otherwise After would step over both.
    return a.size() - i < b.size() - j || (a.size() - i == b.size() - j && a < b);
}

// Decimal digits at text[at...]; false when there are none (or too many for a chapter).
bool Digits(const std::string& text, size_t& at, int& value) {
    const size_t start = at;
    value = 0;
    // The six-digit cap keeps value at 999999 or less, so the int cannot overflow. A seventh digit
    // stays unread at text[at], where SceneChapter's next check rejects it.
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && at - start < 6)
        value = value * 10 + (text[at++] - '0');
    return at > start;
}
} // namespace

std::string OwnLevels::Folder() {
    return Application::persistentDataPath() + "/Levels";
}

std::string OwnLevels::MapFile(const std::string& name) {
    return Folder() + "/" + name + kMapExtension;
}

std::string OwnLevels::DefaultGhostFile(const std::string& name) {
    return Folder() + "/" + name + kGhostExtension;
}

std::string OwnLevels::GhostFile(const std::string& name) {
    return Application::persistentDataPath() + "/Editor/Replay/Levels/" + name + kMapExtension;
}

// Only the last extension is replaced: "maps/Hill.v2.json" gives "maps/Hill.v2.ghost".
std::string OwnLevels::GhostBeside(const std::string& mapFile) {
    fs::path p(mapFile);
    p.replace_extension(kGhostExtension);
    return p.string();
}

std::string OwnLevels::ResourcePath(const std::string& name) {
    return "MapObject/Own/" + name;
}

bool OwnLevels::IsValidName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameBytes || name.front() == '.' || name.back() == ' ')
        return false;
    for (size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return false;
        // UTF-8 only: a lead byte and its continuation bytes.
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The bytes of "é" are C3 A9: C3 >> 5 is 6, so one more byte must follow. A name ending in
        // C3 is refused here, before the loop below would read past the end.
        if (extra < 0 || i + static_cast<size_t>(extra) >= name.size())
            return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(name[i + static_cast<size_t>(k)]) >> 6) != 2)
                return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

std::string OwnLevels::NameOf(const std::string& mapFile) {
    std::string file = fs::path(mapFile).filename().string();
    // Unlike Names, this takes the extension in any case, so "Hill.JSON" gives "Hill". A file
    // without the extension keeps its whole file name.
    if (EndsWithNoCase(file, kMapExtension))
        file.resize(file.size() - std::string(kMapExtension).size());
    return IsValidName(file) ? file : std::string();
}

std::vector<std::string> OwnLevels::Names() {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(Folder(), ec), end;
    // A folder that cannot be opened sets ec and gives an empty list. The limit counts accepted
    // names and applies before sorting, so directory order decides which ones a fuller folder
    // shows.
    for (; !ec && it != end && names.size() < kMaxListed; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        // Exactly ".json": the race asks for NAME.json, so "Hill.JSON" would not be found.
        if (file.size() <= 5 || file.compare(file.size() - 5, 5, kMapExtension) != 0)
            continue;
        // A separate error code, so an entry whose type cannot be read is skipped without ending
        // the loop through ec.
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        const std::string name = file.substr(0, file.size() - 5);
        if (IsValidName(name))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), NaturalLess);
    return names;
}

std::string OwnLevels::After(const std::string& name) {
    const std::vector<std::string> names = Names();
    // The name need not be in the list: if its map has been removed, the next one in order is
    // still found.
    const auto it = std::upper_bound(names.begin(), names.end(), name, NaturalLess);
    return it == names.end() ? std::string() : *it;
}

std::string OwnLevels::FreeName(const std::string& name) {
    std::error_code ec;
    if (!fs::exists(MapFile(name), ec))
        return name;
    // If "Hill" is taken, "Hill (2)" is tried first. The suffix counts towards kMaxNameBytes, so a
    // taken name of 61 bytes or more finds no valid candidate and the result is empty.
    for (int n = 2; n < 10000; ++n) {
        const std::string candidate = name + " (" + std::to_string(n) + ")";
        if (IsValidName(candidate) && !fs::exists(MapFile(candidate), ec))
            return candidate;
    }
    return {};
}

bool OwnLevels::IsInFolder(const std::string& mapFile) {
    std::error_code ec;
    const fs::path folder = fs::weakly_canonical(Folder(), ec);
    // Made absolute first, since a bare "Hill.json" has an empty parent path. Both sides are then
    // resolved alike, so ".." parts and symbolic links do not hide a match.
    const fs::path parent = fs::weakly_canonical(fs::absolute(mapFile, ec).parent_path(), ec);
    return !ec && !folder.empty() && parent == folder;
}

bool OwnLevels::ReadFile(const std::string& path, std::size_t maxBytes, std::string& text,
                         std::string& error) {
    // The one reader of outside files: a regular file only (a FIFO is refused without blocking),
    // at most maxBytes, read once.
    std::string why;
    switch (OutsideFile::Read(path, maxBytes, &text, &why)) {
    case OutsideFile::Status::Ok:
        return true;
    case OutsideFile::Status::Missing:
        error = "there is no such file";
        return false;
    case OutsideFile::Status::NotAFile:
        error = "it is not a plain file";
        return false;
    case OutsideFile::Status::TooLarge:
        // The shift turns bytes into whole MiB: kMaxMapBytes, 4 << 20, reads as 4.
        error = "it is too large (over " + std::to_string(maxBytes >> 20) + " MiB)";
        return false;
    case OutsideFile::Status::Failed:
        error = "it cannot be read (" + why + ")";
        return false;
    }
    error = "it cannot be read";
    return false;
}

// The whole name must fit the pattern: "Map3_12" gives 3, but "Map3_12b" and "Map3" give 1. The
// level number is parsed only to check the shape.
int OwnLevels::SceneChapter(const std::string& name) {
    if (name.rfind("Map", 0) != 0)
        return 1;
    size_t at = 3;
    int chapter = 0, level = 0;
    if (!Digits(name, at, chapter) || at >= name.size() || name[at] != '_')
        return 1;
    ++at;
    if (!Digits(name, at, level) || at != name.size())
        return 1;
    // "Map0_1" fits the pattern, but chapters count from 1.
    return chapter >= 1 ? chapter : 1;
}
