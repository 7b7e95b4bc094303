#pragma once
// The level editor's panels in Dear ImGui: the menu, the hierarchy, the inspector with the
// reflected fields of the selected object (and the line editor's sections and commands), the
// map checks, the status line, point labels and the unsaved-changes prompt.

#include <vector>

class LevelEditor;

class EditorGui {
public:
    EditorGui() = delete;
    static void Draw(LevelEditor& editor);
    // The line tool's headings and log lines are Chinese, which ImGui's built-in font lacks: a
    // system CJK font is merged into it before the GUI's first frame builds its atlas. True when
    // it was merged now; false with no GUI, fonts already set up, or no such font installed.
    static bool AddCjkFont();
    // Every Chinese text the editor draws (headings, status words): the font gets each of their
    // characters.
    static const std::vector<const char*>& ChineseTexts();
};
