#pragma once
// Scenes by build order (assets/scenes/build.json). Loading replaces every loaded scene except
// the objects kept with DontDestroyOnLoad; a requested change happens at the end of the frame.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AsyncOperation;
class Scene;

class SceneManager {
public:
    static int sceneCountInBuildSettings();
    static std::string GetSceneNameByBuildIndex(int buildIndex);
    static int GetBuildIndexByName(std::string_view name); // -1 when unknown
    static void LoadScene(int buildIndex);
    static void LoadScene(std::string_view name);
    // Reads and parses the scene file on a loading thread; the scene replaces the loaded ones
    // at the end of the frame in which the parse has finished.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    static Scene* GetActiveScene();
    // The build list, read once from assets/scenes/build.json.
    static const std::vector<std::string>& buildList();
    static void Reset();
};
