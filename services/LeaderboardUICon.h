#pragma once
// The desktop's leaderboard screen, opened by the game-services platform's ShowLeaderboardUI:
// three tabs (levels completed, stars, gold medals) and a fourth, "World", that opens the world's
// boards over it (WorldBoardUICon); the best ten with the player's row
// highlighted, the player's own rank and score below, and the player's name, which can be
// edited here (Enter or the pad's A starts and keeps an edit, Escape or B drops it; see
// NameEditor, with the pad's picking on). Escape or B closes the screen, Left and Right (the D-pad
// too) switch tabs. Names are outside text: every label showing one has rich text off.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "services/KeyboardHold.h"
#include "services/NameEditor.h"

#include <string>
#include <vector>

class Image;
class Reflector;
class Text;

class LeaderboardUICon : public Component {
public:
    Ref<GameObject> screen;
    std::vector<Ref<Image>> tabs;
    std::vector<Ref<Image>> rows;
    std::vector<Ref<Text>> rowRanks;
    std::vector<Ref<Text>> rowNames;
    std::vector<Ref<Text>> rowScores;
    Ref<Text> playerLine;
    Ref<Text> nameText;
    Ref<Text> nameHint;
    Color tabColor{0.2f, 0.24f, 0.34f, 1};
    Color tabSelectedColor{0.95f, 0.66f, 0.18f, 1};
    Color rowColor{1, 1, 1, 0.06f};
    Color playerRowColor{0.95f, 0.66f, 0.18f, 0.45f};

    void Open();
    void OnClickClose();
    void OnClickTab(int index);
    void OnClickEditName();
    bool isOpen() const;
    int tab() const { return m_tab; }
    bool editing() const { return m_edit.editing(); }
    const std::string& nameDraft() const { return m_edit.draft(); }
    // The leaderboard id of a tab: 0 levels, 1 stars, 2 gold medals.
    static std::string BoardOfTab(int index);

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Reflect(Reflector& r);

private:
    void Refresh();
    void CommitName();
    void StopEditing();
    void ShowName();
    int m_tab = 0;
    bool m_openedThisFrame = false;
    NameEditor m_edit;
    Color m_nameColor{1, 1, 1, 1}; // the name label's own colour, while no selection tints it
    bool m_nameColorKept = false;
    KeyboardHold m_keys; // while open, the menu panels under it ignore the keys
};
