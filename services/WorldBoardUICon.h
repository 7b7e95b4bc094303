#pragma once
// The world's boards (RecordsUI/WorldBoard), opened from the leaderboard screen's "World" tab:
// levels completed, stars and gold medals over every player's verified runs, and any one level's
// fastest runs, each with the player's own world rank; "Race the record" for the level shown;
// and the "Online records" switch with the server's address, which can be edited here (Enter or
// the pad's A starts and keeps an edit: letters and digits typed, Up and Down walk the last
// character through the letters, digits, '.', ':' and '-', Escape or B drops it). Escape or B
// closes the screen, Left and Right switch tabs, Up and Down the level.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "services/KeyboardHold.h"

#include <string>
#include <vector>

class Image;
class Reflector;
class Text;

class WorldBoardUICon : public Component {
public:
    static WorldBoardUICon* Instance() { return s_instance.Get(); }

    Ref<GameObject> screen;
    Ref<GameObject> onObj;
    Ref<GameObject> offObj;
    Ref<Text> serverText;
    Ref<Text> serverHint;
    Ref<Text> statusText;
    std::vector<Ref<Image>> tabs;
    Ref<GameObject> levelRow;
    Ref<Text> levelName;
    Ref<Text> prevLabel;
    Ref<Text> nextLabel;
    Ref<Text> raceLabel;
    std::vector<Ref<Image>> rows;
    std::vector<Ref<Text>> rowRanks;
    std::vector<Ref<Text>> rowNames;
    std::vector<Ref<Text>> rowScores;
    Ref<Text> playerLine;
    Color tabColor{0.2f, 0.25f, 0.35f, 1};
    Color tabSelectedColor{0.95f, 0.66f, 0.18f, 1};
    Color rowColor{1, 1, 1, 0.06f};
    Color playerRowColor{0.95f, 0.66f, 0.18f, 0.45f};

    static constexpr int kLevelTab = 3;

    void Open();
    bool isOpen() const;
    void OnClickClose();
    // 0 levels, 1 stars, 2 gold medals (the totals), 3 one level's fastest runs.
    void OnClickTab(int index);
    void OnClickPrevLevel() { StepLevel(-1); }
    void OnClickNextLevel() { StepLevel(1); }
    void OnClickRaceTheRecord();
    void OnClickOnline(bool on);
    void OnClickEditServer();
    int tab() const { return m_tab; }
    // The board the tab shows: "levels", "stars", "medals" or the level "C-L".
    std::string BoardName() const;
    const std::string& levelShown() const { return m_level; }
    bool editing() const { return m_editing; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Reflect(Reflector& r);

private:
    void Fetch();
    void Refresh();
    void StepLevel(int by);
    void CommitServer();

    static inline Ref<WorldBoardUICon> s_instance;
    int m_tab = 0;
    std::string m_level = "1-1";
    bool m_openedThisFrame = false;
    bool m_editing = false;
    std::string m_draft;
    KeyboardHold m_keys;
};
