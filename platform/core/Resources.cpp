/*
 * Finds, loads and caches assets by type and resource path. LoadAsset answers from the cache
 * first, then checks the loader and the path, has FindFile search the root and the extra roots,
 * runs the loader and caches the result if there is one. ListAssets scans the same folders, and
 * LoadAllAssets passes each path it lists to LoadAsset. Everything shares one State that has no
 * lock, so calls must not overlap between threads.
 */
#include "platform/core/Resources.h"

#include "platform/core/ContentError.h"
#include "platform/core/Debug.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/Template.h"
#include "platform/core/TextAsset.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {
struct LoaderEntry {
    // Written with the dot, because they are appended to the path as they are. Their order is the
    // order of preference within one root.
    std::vector<std::string> extensions;
    Resources::Loader load;
};

struct State {
    std::string root = "assets";
    std::vector<std::string> extraRoots; // searched after root, in order
    std::unordered_map<std::type_index, LoaderEntry> loaders;
    // The type is part of the key because one path can serve several: a .json file may be cached
    // both as a Template and as a TextAsset. A map is used since std::pair has no standard hash.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache;
    // Keyed by path alone and shared by missing and refused paths, so a path is logged once until
    // Reset, whichever type asked.
    std::set<std::string> reportedMissing;
};

State& S() {
    // Built on first use, so loaders can be registered during static initialization whatever the
    // order of the source files.
    static State s;
    return s;
}

void RegisterBuiltIns() {
    State& s = S();
    // Runs before each loader lookup, so it must not replace an entry: a loader set earlier
    // through RegisterLoader wins over the built-in one.
    if (!s.loaders.count(typeid(Template)))
        s.loaders[typeid(Template)] = {{".json"}, [](const std::string& file, const std::string& path) {
                                           return std::static_pointer_cast<Asset>(Template::LoadFile(file, path + ".json"));
                                       }};
    if (!s.loaders.count(typeid(TextAsset)))
        s.loaders[typeid(TextAsset)] = {
            {".json", ".txt"}, [](const std::string& file, const std::string& path) {
                std::string text;
                // Two extensions are possible here, so the name takes the one actually found:
                // "notes/intro" read from intro.txt becomes "notes/intro.txt".
                const std::string shown = path + fs::path(file).extension().string();
                return OutsideFile::ReadContent(file, shown, OutsideFile::kContentBytes, &text)
                           ? std::make_shared<TextAsset>(std::move(text))
                           : nullptr;
            }};
}

// Resource paths stay inside the assets folder: no absolute paths, no "..".
bool SafeResourcePath(std::string_view path) {
    // The leading slash matters because joining a root with an absolute path discards the root:
    // "assets" / "/x" is "/x".
    if (path.empty() || path.front() == '/')
        return false;
    // Compares whole path parts, so "a/../b" is refused while a name such as "a..b" is allowed.
    for (const auto& part : fs::path(path))
        if (part == "..")
            return false;
    return true;
}
} // namespace

const std::string& Resources::root() { return S().root; }
// Assets already cached are still served after the root changes; call Reset to have them read from
// the new one.
void Resources::SetRoot(std::string root) { S().root = std::move(root); }
const std::vector<std::string>& Resources::extraRoots() { return S().extraRoots; }
void Resources::SetExtraRoots(std::vector<std::string> roots) { S().extraRoots = std::move(roots); }

void Resources::RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader) {
    // Replaces any earlier entry for the type. Assets the old loader produced stay cached.
    S().loaders[type] = {std::move(extensions), std::move(loader)};
}

bool Resources::HasLoader(std::type_index type) {
    RegisterBuiltIns();
    return S().loaders.count(type) > 0;
}

std::string Resources::FindFile(std::type_index type, std::string_view path) {
    RegisterBuiltIns();
    State& s = S();
    auto it = s.loaders.find(type);
    // Both cases give "" without a log line; LoadAsset tests them itself first so that it can log
    // the reason.
    if (it == s.loaders.end() || !SafeResourcePath(path))
        return {};
    // The assets folder first, then the folders of generated content.
    for (size_t r = 0; r <= s.extraRoots.size(); ++r) {
        // With two extra roots r runs 0, 1, 2: the root, extraRoots[0], extraRoots[1].
        const std::string& root = r == 0 ? s.root : s.extraRoots[r - 1];
        // Roots outrank extensions: for a TextAsset, a .txt in the root is chosen before a .json
        // in an extra root.
        for (const std::string& ext : it->second.extensions) {
            // The extension is appended, not replaced, so a dot in the name survives: "maps/v1.2"
            // becomes "maps/v1.2.json".
            fs::path file = fs::path(root) / (std::string(path) + ext);
            std::error_code ec;
            if (fs::is_regular_file(file, ec))
                return file.string();
        }
    }
    return {};
}

std::shared_ptr<Asset> Resources::LoadAsset(std::type_index type, std::string_view pathView, bool reportMissing) {
    RegisterBuiltIns();
    State& s = S();
    std::string path(pathView);
    auto key = std::make_pair(type, path);
    // Comes before the loader and path checks, so an asset set by Override is served even with no
    // loader or file behind it.
    if (auto it = s.cache.find(key); it != s.cache.end())
        return it->second;
    auto loader = s.loaders.find(type);
    if (loader == s.loaders.end()) {
        Debug::Log("Resources: no loader for the type asked for '" + path + "'");
        return nullptr;
    }
    if (!SafeResourcePath(path)) {
        // Said as what it is, not as a missing file: the caller built a wrong path.
        if (s.reportedMissing.insert(path).second)
            Debug::Log("Resources: refused resource path '" + path + "' (it leaves the assets folder)");
        return nullptr;
    }
    const std::string file = FindFile(type, path);
    if (file.empty()) {
        // The flag is tested first, so a quiet TryLoad does not mark the path as reported and a
        // later Load still logs it.
        if (reportMissing && s.reportedMissing.insert(path).second)
            Debug::Log("Resources: missing resource '" + path + "'");
        return nullptr;
    }
    std::shared_ptr<Asset> asset = loader->second.load(file, path);
    // A failed load is not cached, so the next call tries the file again.
    if (!asset)
        return nullptr;
    asset->SetResourcePath(path);
    s.cache[key] = asset;
    return asset;
}

std::vector<std::shared_ptr<Asset>> Resources::LoadAllAssets(std::type_index type, std::string_view folder) {
    std::vector<std::shared_ptr<Asset>> out;
    // Paths whose load fails are left out, so the result can be shorter than the list.
    for (const std::string& path : ListAssets(type, folder))
        if (auto a = LoadAsset(type, path))
            out.push_back(std::move(a));
    return out;
}

std::vector<std::string> Resources::ListAssets(std::type_index type, std::string_view folder) {
    RegisterBuiltIns();
    State& s = S();
    std::vector<std::string> out;
    auto loader = s.loaders.find(type);
    if (loader == s.loaders.end())
        return out;
    if (!SafeResourcePath(folder)) {
        if (s.reportedMissing.insert(std::string(folder)).second)
            Debug::Log("Resources: refused resource folder '" + std::string(folder) + "' (it leaves the assets folder)");
        return out;
    }
    std::set<std::string> names; // sorted, one per resource even with several extensions or roots
    for (size_t r = 0; r <= s.extraRoots.size(); ++r) {
        const std::string& root = r == 0 ? s.root : s.extraRoots[r - 1];
        std::error_code ec;
        // A root without this folder sets ec, and the loop below is skipped for it. Subfolders are
        // not searched.
        const fs::path dir = fs::path(root) / std::string(folder);
        // The non-throwing forms throughout: a symlink loop or an unreadable entry in assets/ is
        // reported, it does not end the game.
        for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string file = it->path().filename().string();
            for (const std::string& ext : loader->second.extensions) {
                // Needs at least one character before the extension, so a file named just ".json"
                // is passed over. For "level.json" the last 5 of 10 characters are compared, and
                // case counts.
                if (file.size() <= ext.size() || file.compare(file.size() - ext.size(), ext.size(), ext) != 0)
                    continue;
                // Kept apart from ec, which controls the loop: a problem with one entry must not
                // end the scan.
                std::error_code typeError;
                if (it->is_regular_file(typeError))
                    names.insert(file.substr(0, file.size() - ext.size()));
                else // a folder or a broken link where a file of this kind should be: named, not skipped
                    ContentError::ReportMessage(std::string(folder) + "/" + file,
                                                "cannot be read (" +
                                                    std::string(typeError ? typeError.message()
                                                                : it->is_directory(typeError)
                                                                    ? "is a folder, not a file"
                                                                    : "not a regular file") +
                                                    ")");
                break;
            }
        }
    }
    for (const std::string& n : names)
        out.push_back(std::string(folder) + "/" + n);
    return out;
}

int Resources::UnloadUnusedAssets() {
    // Dropping one asset can free another that only it held: repeat until nothing changes.
    int dropped = 0;
    auto& cache = S().cache;
    for (bool again = true; again;) {
        again = false;
        for (auto it = cache.begin(); it != cache.end();) {
            // A count of 1 means only the cache holds it. If A holds B and B comes first in the
            // map, pass one drops A, pass two drops B, pass three finds nothing, and 2 is
            // returned. Assets that hold each other stay.
            if (it->second.use_count() == 1) {
                it = cache.erase(it);
                ++dropped;
                again = true;
            } else {
                ++it;
            }
        }
    }
    return dropped;
}

// An override is an ordinary cache entry, so Reset drops it as well. A null asset also removes a
// normally loaded entry, and the next LoadAsset goes back to the file.
void Resources::Override(std::type_index type, std::string_view path, std::shared_ptr<Asset> asset) {
    auto key = std::make_pair(type, std::string(path));
    if (asset)
        S().cache[key] = std::move(asset);
    else
        S().cache.erase(key);
}

size_t Resources::cachedCount() { return S().cache.size(); }

void Resources::Reset() {
    // Loaders and roots are kept, and assets still held elsewhere live on outside the cache.
    S().cache.clear();
    S().reportedMissing.clear();
}
