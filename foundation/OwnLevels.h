#pragma once
// Levels of the player's own: map files in the data folder's "Levels/", each known by its name,
// the file name without ".json". The "My levels" entry of the chapter list races them, and so do
// `--play FILE` and a map dropped onto the window (both copy the map in first). Their records
// live under keys no shipped level uses (PrefKeys::ForOwnLevel), the player's best run under
// "Editor/Replay/Levels/NAME.json", and a level's default ghost beside its map as "NAME.ghost"
// (the level editor's Calibrate writes it). docs/editor.md has the whole scheme.

#include <cstddef>
#include <string>
#include <vector>

class OwnLevels {
public:
    OwnLevels() = delete;

    // A map is a few tens of kilobytes; anything past this is not one.
    static constexpr std::size_t kMaxMapBytes = 4u << 20;
    // The grid lists this many at most (a folder of thousands is read no further).
    static constexpr std::size_t kMaxListed = 240;
    static constexpr std::size_t kMaxNameBytes = 64;

    // <data>/Levels
    static std::string Folder();
    // <data>/Levels/NAME.json
    static std::string MapFile(const std::string& name);
    // <data>/Levels/NAME.ghost: the level's default ghost (read only by the race).
    static std::string DefaultGhostFile(const std::string& name);
    // <data>/Editor/Replay/Levels/NAME.json: the player's best run.
    static std::string GhostFile(const std::string& name);
    // The default ghost that travels with a map file anywhere: DIR/STEM.ghost.
    static std::string GhostBeside(const std::string& mapFile);
    // The resource path the race asks first for an own level's map, so the editor can serve the
    // map it is editing there during a play-test: "MapObject/Own/NAME".
    static std::string ResourcePath(const std::string& name);

    // The names of the maps in the folder, sorted with numbers as numbers ("Level 2" before
    // "Level 10"): regular files named NAME.json with a valid name, at most kMaxListed.
    static std::vector<std::string> Names();
    // The name after this one in Names(), "" after the last.
    static std::string After(const std::string& name);
    // The name of a map file (its file name without ".json"), or "" when it has none that can be
    // kept in the folder.
    static std::string NameOf(const std::string& mapFile);
    // 1 to kMaxNameBytes bytes of UTF-8 without control characters, '/', '\\', leading '.' or
    // trailing spaces: a file name on every desktop, and a key the store can spell.
    static bool IsValidName(const std::string& name);
    // "NAME (2)", "NAME (3)" ...: the first name no map in the folder has.
    static std::string FreeName(const std::string& name);
    // Whether a path names a map in the folder (by its folder, not its spelling).
    static bool IsInFolder(const std::string& mapFile);

    // A file read whole: a regular file of at most maxBytes. False with a reason.
    static bool ReadFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                         std::string& error);
    // A map file read whole (at most kMaxMapBytes).
    static bool ReadMap(const std::string& path, std::string& text, std::string& error) {
        return ReadFile(path, kMaxMapBytes, text, error);
    }
    // The chapter whose race scene (scenery) a map races in: C for a name "MapC_L", else 1.
    static int SceneChapter(const std::string& name);
};
