#include "tools/editor/EditorSession.h"

#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/StaticReset.h"

#include <charconv>
#include <filesystem>
#include <string_view>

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

namespace {
// "C-L" (both whole numbers from 1) into chapter and level.
bool ParseLevel(std::string_view text, std::string_view separator, int& chapter, int& level) {
    const size_t at = text.find(separator);
    if (at == std::string_view::npos)
        return false;
    const std::string_view a = text.substr(0, at), b = text.substr(at + separator.size());
    const auto ra = std::from_chars(a.data(), a.data() + a.size(), chapter);
    const auto rb = std::from_chars(b.data(), b.data() + b.size(), level);
    return !a.empty() && !b.empty() && ra.ec == std::errc() && ra.ptr == a.data() + a.size() &&
           rb.ec == std::errc() && rb.ptr == b.data() + b.size() && chapter >= 1 && level >= 1;
}
} // namespace

void EditorSession::Open(const std::string& fileOrLevel) {
    EditorSession& s = Get();
    s = EditorSession{};
    s.active = true;
    int chapter = 0, level = 0;
    if (ParseLevel(fileOrLevel, "-", chapter, level)) {
        s.path = LevelFile(chapter, level);
    } else {
        s.path = fileOrLevel;
        // "MapC_L.json" races in the slot of level C-L.
        const std::string file = std::filesystem::path(fileOrLevel).filename().string();
        const bool named = file.size() > 8 && file.rfind("Map", 0) == 0 &&
                           file.compare(file.size() - 5, 5, ".json") == 0 &&
                           ParseLevel(std::string_view(file).substr(3, file.size() - 8), "_", chapter, level);
        if (!named)
            chapter = level = 0;
    }
    // A map file with another name races in the slot of level 1-1 while it is play-tested.
    s.playChapter = chapter > 0 ? chapter : 1;
    s.playLevel = level >= 1 && level <= 8 ? level : 1;
}
