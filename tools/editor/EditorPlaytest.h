#pragma once
// A play-test under way: lives beside the race (kept across the scene change) and brings the
// player back to the level editor on F5, where the editor takes up the session as it was.

#include "platform/core/Component.h"

#include <string>

class Reflector;

class EditorPlaytest : public Component {
public:
    void Update() override;
    void OnGUI() override;

    // The resource the race of GameData's level asks for its map first: the edited map is served
    // there while it runs.
    static std::string MapResourcePath();
    // Ends the play-test; with askToQuit the editor opens on its unsaved-changes prompt.
    static void ReturnToEditor(bool askToQuit);

    static void Reflect(Reflector& r);
};
