/*
 * Keeps the ordered list of scene names and turns names into build indexes, which are the form the
 * engine takes load requests in. The list is read from the scenes/build resource at the first
 * question about it and kept until Reset. Loading itself is left to the current engine, so the
 * load calls and GetActiveScene need an engine to exist.
 */
#include "platform/core/SceneManager.h"

#include "platform/core/AsyncOperation.h"
#include "platform/core/ContentError.h"
#include "platform/core/ContentJson.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/TextAsset.h"

#include <nlohmann/json.hpp>

namespace {
struct BuildList {
    bool loaded = false;
    std::vector<std::string> names;
};
BuildList& B() {
    static BuildList b;
    return b;
}
} // namespace

const std::vector<std::string>& SceneManager::buildList() {
    BuildList& b = B();
    if (b.loaded)
        return b.names;
    // Set before the read, so a missing or malformed list is reported once and then stays empty
    // until Reset, rather than being read again at every call.
    b.loaded = true;
    auto text = Resources::TryLoad<TextAsset>("scenes/build");
    if (!text) {
        Debug::Log("SceneManager: assets/scenes/build.json is missing; no scenes in the build");
        return b.names;
    }
    auto doc = ContentJson::Parse(text->text());
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        ContentError::Report("scenes/build.json", "scenes", "an array of scene names", "something else");
        return b.names;
    }
    // An entry that is not a string takes no index: ["a", 5, "b"] gives "b" index 1, not 2.
    for (const auto& n : doc["scenes"])
        if (n.is_string())
            b.names.push_back(n.get<std::string>());
    return b.names;
}

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(buildList().size()); }

std::string SceneManager::GetSceneNameByBuildIndex(int buildIndex) {
    const auto& names = buildList();
    return buildIndex >= 0 && buildIndex < static_cast<int>(names.size()) ? names[static_cast<size_t>(buildIndex)]
                                                                         : std::string();
}

// With a name listed twice the lower index is returned.
int SceneManager::GetBuildIndexByName(std::string_view name) {
    const auto& names = buildList();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    return -1;
}

void SceneManager::LoadScene(int buildIndex) { Engine::Current()->RequestSceneLoad(buildIndex); }

void SceneManager::LoadScene(std::string_view name) {
    const int index = GetBuildIndexByName(name);
    if (index < 0) {
        Debug::Log("LoadScene: no scene named '" + std::string(name) + "' in the build");
        return;
    }
    LoadScene(index);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    return Engine::Current()->RequestSceneLoadAsync(buildIndex);
}

// An unknown name goes on to the engine as index -1, with no log here.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    return LoadSceneAsync(GetBuildIndexByName(name));
}

Scene* SceneManager::GetActiveScene() { return Engine::Current()->activeScene(); }

void SceneManager::Reset() { B() = BuildList{}; }
