/*
 * Keeps the editor's session in a single file-local object, which Get hands out by reference. Open
 * starts it afresh from a path, a "C-L" level name or "new", then lets PickPlaySlot derive the
 * play-test slot from the resulting path. Open sets the path but does not load the map's text.
 */
#include "tools/editor/EditorSession.h"

#include "foundation/OwnLevels.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/StaticReset.h"

#include <cstdio>
#include <filesystem>

namespace {
EditorSession s_session;
// Assigns over the object in place, so references obtained from Get stay valid and simply see the
// defaults.
void ResetSession() {
    s_session = EditorSession{};
}
[[maybe_unused]] const bool g_resetRegistered = (StaticReset::Register(&ResetSession), true);
} // namespace

EditorSession& EditorSession::Get() {
    return s_session;
}

std::string EditorSession::LevelFile(int chapter, int level) {
    return Resources::root() + "/MapObject/Map/Map" + std::to_string(chapter) + "_" + std::to_string(level) +
           ".json";
}

int EditorSession::SceneIndex() {
    return SceneManager::GetBuildIndexByName("Editor");
}

namespace {

// Reads a run of decimal digits at text[at...] into value; false when there is none or it is
// too long to be a chapter or level number.
bool ReadNumber(const std::string& text, size_t& at, int& value) {
    const size_t start = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        // At most six digits are taken, so the largest value is 999999 and the multiplication
        // below cannot overflow an int.
        if (at - start >= 6)
            return false;
        value = value * 10 + (text[at] - '0');
        ++at;
    }
    return at > start;
}

// "C-L", exactly.
bool ParseLevelName(const std::string& text, int& chapter, int& level) {
    size_t at = 0;
    if (!ReadNumber(text, at, chapter) || at >= text.size() || text[at] != '-')
        return false;
    ++at;
    return ReadNumber(text, at, level) && at == text.size();
}

// A file name ending in "MapC_L.json".
bool ParseMapFileName(const std::string& file, int& chapter, int& level) {
    const std::string suffix = ".json";
    // The last "Map" counts, so a prefix is allowed: "OldMap2_3.json" gives chapter 2, level 3.
    const size_t map = file.rfind("Map");
    if (map == std::string::npos || file.size() < suffix.size() ||
        file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    size_t at = map + 3;
    if (!ReadNumber(file, at, chapter) || at >= file.size() || file[at] != '_')
        return false;
    ++at;
    // The digits must run right up to the suffix, so "Map1_2b.json" is refused.
    return ReadNumber(file, at, level) && at == file.size() - suffix.size();
}

} // namespace

std::string EditorSession::DisplayPath(const std::string& path) {
    // A folder matches only at a path boundary: with "/data/Levels" as the folder,
    // "/data/LevelsOld/a.json" does not count as inside it. The own levels are tried first and win
    // if both folders match.
    for (const auto& [folder, shown] :
         {std::pair<std::string, const char*>{OwnLevels::Folder(), "My levels"},
          std::pair<std::string, const char*>{Resources::root(), "game assets"}})
        if (!folder.empty() && path.compare(0, folder.size(), folder) == 0 &&
            (path.size() == folder.size() || path[folder.size()] == '/'))
            return shown + path.substr(folder.size());
    return path;
}

std::string EditorSession::NewLevelFile() {
    return OwnLevels::MapFile(OwnLevels::FreeName("New level"));
}

std::string EditorSession::OwnLevelName() const {
    return !path.empty() && OwnLevels::IsInFolder(path) ? OwnLevels::NameOf(path) : std::string();
}

void EditorSession::PickPlaySlot() {
    int chapter = 0, level = 0;
    const std::string file = std::filesystem::path(path).filename().string();
    // A failed parse may already have filled chapter, as "Map4.json" does with 4, so both numbers
    // are put back to 0. The ranges below then turn them into 1-1. Each number falls back by
    // itself: "Map3_9.json" races in 3-1.
    if (!ParseMapFileName(file, chapter, level))
        chapter = level = 0;
    // A map file with another name races in the slot of level 1-1 while it is play-tested.
    playChapter = chapter > 0 ? chapter : 1;
    playLevel = level >= 1 && level <= 8 ? level : 1;
}

// Everything from the previous file is dropped, undo history and selection included. The argument
// must not refer to a string inside the session, as the reset comes before it is read.
void EditorSession::Open(const std::string& fileOrLevel) {
    EditorSession& s = Get();
    const bool snap = s.snap;
    const float grid = s.gridSize;
    s = EditorSession{};
    s.active = true;
    s.snap = snap; // the editor's own settings outlive the file
    s.gridSize = grid;
    int chapter = 0, level = 0;
    if (fileOrLevel == "new") {
        s.path = NewLevelFile();
        s.untitled = true;
    } else if (ParseLevelName(fileOrLevel, chapter, level)) {
        s.path = LevelFile(chapter, level);
    } else {
        s.path = fileOrLevel;
    }
    s.PickPlaySlot();
}
