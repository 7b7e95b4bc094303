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
    int point = -1;   // the selected line point, -1 for none
    std::string path; // the file it saves to (a new level has none until it is saved)
};

struct EditorSession {
    bool active = false;    // set once an editor was opened in this process
    bool restoring = false; // a play-test ended: the editor takes up where it was
    bool askToQuit = false; // the window was closed during a play-test with unsaved changes
    std::string path;       // the map file
    std::string openError;  // why the file could not be opened (the editor shows it)
    std::string savedText;  // the file's content as last read or written
    EditorSnapshot current;
    std::vector<EditorSnapshot> undo;
    std::vector<EditorSnapshot> redo;
    float viewY = 0, viewZ = 0, viewSize = 0; // the camera; size 0 frames the whole map
    int playChapter = 1, playLevel = 1;       // the map slot a play-test races in

    static EditorSession& Get();
    // Opens a map file (a missing file starts a new level that saves there); "C-L" names the
    // map of chapter C, level L under the assets folder.
    static void Open(const std::string& fileOrLevel);
    // The map file of chapter C, level L: "<assets>/MapObject/Map/MapC_L.json".
    static std::string LevelFile(int chapter, int level);
    // The build index of the editor's scene.
    static int SceneIndex();
};
