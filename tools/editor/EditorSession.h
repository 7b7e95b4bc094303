#pragma once
// What the level editor keeps while it is away: the file it edits, the map as edited, the undo
// history, the selection and the view. A play-test leaves the editor scene for a race and comes
// back; the editor's objects die with their scene, the session does not.

#include <string>
#include <vector>

struct EditorSnapshot {
    std::string text;           // the whole map as the file would hold it
    std::vector<int> selection; // child indices from the map's root
    bool hasSelection = false;
    int point = -1;        // the selected line point, -1 for none
    bool start = false;    // the start (MapInfo.startPosition of the root) is selected
    std::string path;      // the file it saves to
    bool untitled = false; // path is only a proposal: the first save asks (Save as)
};

struct EditorSession {
    bool active = false;    // set once an editor was opened in this process
    bool restoring = false; // a play-test ended: the editor takes up where it was
    bool askToQuit = false; // the window was closed during a play-test with unsaved changes
    std::string path;       // the map file
    bool untitled = false;  // a new level: path is where Save as proposes to put it
    std::string openError;  // why the file could not be opened (the editor shows it)
    std::string savedText;  // the file's content as last read or written
    EditorSnapshot current;
    std::vector<EditorSnapshot> undo;
    std::vector<EditorSnapshot> redo;
    float viewY = 0, viewZ = 0, viewSize = 0; // the camera; size 0 frames the whole map
    int playChapter = 1, playLevel = 1;       // the map slot a play-test races in
    bool snap = false;                        // drags snap to the grid
    float gridSize = 0.5f;                    // metres

    static EditorSession& Get();
    // Opens a map file (a missing file starts a new level that saves there); "C-L" names the
    // map of chapter C, level L under the assets folder; "new" a new level, proposed to be saved
    // in the data folder's Levels/.
    static void Open(const std::string& fileOrLevel);
    // The map file of chapter C, level L: "<assets>/MapObject/Map/MapC_L.json".
    static std::string LevelFile(int chapter, int level);
    // Where a new level is proposed to be saved: "<data>/Levels/New level.json", or the first
    // free "New level (2).json" ...
    static std::string NewLevelFile();
    // The own level (a map in the data folder's Levels/) the session's file is, "" for another map.
    std::string OwnLevelName() const;
    // Sets the slot a play-test races in from the file's name (MapC_L.json: level C-L, else 1-1).
    void PickPlaySlot();
    // A path as the editor shows it: under the data folder's Levels/ as "My levels/...", under the
    // assets as "game assets/...", anything else as it is.
    static std::string DisplayPath(const std::string& path);
    // The build index of the editor's scene.
    static int SceneIndex();
};
