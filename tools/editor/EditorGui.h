#pragma once
// The level editor's panels in Dear ImGui: the menu, the hierarchy, the inspector with the
// reflected fields of the selected object (and the line editor's sections and commands), the
// map checks, the status line, point labels and the unsaved-changes prompt.

class LevelEditor;

class EditorGui {
public:
    EditorGui() = delete;
    static void Draw(LevelEditor& editor);
};
