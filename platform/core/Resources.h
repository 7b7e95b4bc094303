#pragma once
// Assets by resource path: "GameUI/BattleUI" is assets/GameUI/BattleUI.<ext>. Each asset type
// registers a loader with the extensions it reads; loaded assets are cached until
// UnloadUnusedAssets finds that nothing else holds them.

#include "platform/core/Asset.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

class Resources {
public:
    // filePath is the file found on disk; resourcePath is what the caller asked for.
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& filePath, const std::string& resourcePath)>;

    template <class T> static std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(LoadAsset(typeid(T), path));
    }
    // Every asset of type T directly inside the folder, sorted by file name.
    template <class T> static std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& a : LoadAllAssets(typeid(T), folder))
            out.push_back(std::static_pointer_cast<T>(a));
        return out;
    }
    // Without the missing-resource log line: for optional content.
    template <class T> static std::shared_ptr<T> TryLoad(std::string_view path) {
        return std::static_pointer_cast<T>(LoadAsset(typeid(T), path, false));
    }

    static std::shared_ptr<Asset> LoadAsset(std::type_index type, std::string_view path, bool reportMissing = true);
    static std::vector<std::shared_ptr<Asset>> LoadAllAssets(std::type_index type, std::string_view folder);
    // The resource paths ("folder/name") LoadAllAssets would load, in its order, loading nothing.
    static std::vector<std::string> ListAssets(std::type_index type, std::string_view folder);
    static void RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader);
    static bool HasLoader(std::type_index type);

    // Serves `asset` for path from now on instead of the file (tools: a level being edited is
    // raced before it is saved); a null asset ends the override.
    static void Override(std::type_index type, std::string_view path, std::shared_ptr<Asset> asset);

    // Drops cached assets that nothing outside the cache holds; returns how many.
    static int UnloadUnusedAssets();
    static size_t cachedCount();

    // The assets folder; set by the engine at start.
    static const std::string& root();
    static void SetRoot(std::string root);
    // Folders searched after the root, e.g. content generated at build time.
    static const std::vector<std::string>& extraRoots();
    static void SetExtraRoots(std::vector<std::string> roots);
    // Finds the file for a resource path with one of the type's extensions; "" when none.
    static std::string FindFile(std::type_index type, std::string_view path);
    static void Reset(); // drops the cache (a new engine session)
};
