#pragma once
// The desktop's leaderboard screen, opened by the game-services platform's ShowLeaderboardUI:
// three tabs (levels completed, stars, gold medals) and a fourth, "World", that opens the world's
// boards over it (WorldBoardUICon); the best ten with the player's row
// highlighted, the player's own rank and score below, and the player's name, which can be
// edited here (Enter or the pad's A starts and keeps an edit, Escape or B drops it). Escape or B
// closes the screen, Left and Right (the D-pad too) switch tabs.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "services/KeyboardHold.h"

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
    bool editing() const { return m_editing; }
    const std::string& nameDraft() const { return m_draft; }
    // The leaderboard id of a tab: 0 levels, 1 stars, 2 gold medals.
    static std::string BoardOfTab(int index);
    // Typed text from this frame's keys (letters, digits, space, Backspace), applied to `draft`.
    static void ApplyTyping(std::string& draft);
    // A pad's way to write: Up and Down walk the last character through the letters and digits,
    // Right adds a character, Left takes the last one away.
    static void ApplyPicking(std::string& draft);

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Reflect(Reflector& r);

private:
    void Refresh();
    void CommitName();
    int m_tab = 0;
    bool m_editing = false;
    bool m_openedThisFrame = false;
    std::string m_draft;
    KeyboardHold m_keys; // while open, the menu panels under it ignore the keys
};
