#include "tools/editor/EditorSession.h"

#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/StaticReset.h"

#include <cstdio>
#include <filesystem>
#include <regex>

namespace {
EditorSession s_session;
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

void EditorSession::Open(const std::string& fileOrLevel) {
    EditorSession& s = Get();
    s = EditorSession{};
    s.active = true;
    int chapter = 0, level = 0;
    std::smatch m;
    static const std::regex levelName(R"(^([0-9]+)-([0-9]+)$)");
    static const std::regex mapName(R"(Map([0-9]+)_([0-9]+)\.json$)");
    if (std::regex_match(fileOrLevel, m, levelName)) {
        chapter = std::stoi(m[1]);
        level = std::stoi(m[2]);
        s.path = LevelFile(chapter, level);
    } else {
        s.path = fileOrLevel;
        const std::string file = std::filesystem::path(fileOrLevel).filename().string();
        if (std::regex_search(file, m, mapName)) {
            chapter = std::stoi(m[1]);
            level = std::stoi(m[2]);
        }
    }
    // A map file with another name races in the slot of level 1-1 while it is play-tested.
    s.playChapter = chapter > 0 ? chapter : 1;
    s.playLevel = level >= 1 && level <= 8 ? level : 1;
}
