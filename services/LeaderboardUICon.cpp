/*
 * Runs the leaderboard screen over the local score store. Awake registers a callback with the
 * desktop game services, which is how Open gets called; a tab change, a finished edit or a dropped
 * one then goes through Refresh, which reads the store anew and keeps no copy. Update hands the
 * keys to one taker at a time: an overlay, the world's boards, the name edit, and last the screen
 * itself. Text input and the key hold are shared with the rest of the game, so closing and
 * disabling both let go of them.
 */
#include "services/LeaderboardUICon.h"

#include "foundation/OrnGameConfig.h"
#include "foundation/TextFormat.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/input/Input.h"
#include "platform/services/DesktopGameServices.h"
#include "platform/ui/FocusPanel.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/InputHint.h"
#include "services/NamePicker.h"
#include "services/ScreenText.h"
#include "services/ServicesSettings.h"
#include "services/WorldBoardUICon.h"

namespace {
using ScreenText::Words;
void Set(const Ref<Text>& label, const std::string& value) {
    ScreenText::Show(label, value);
}
// A label that shows a player's name draws it as typed: "<color=...>" is part of the name.
void SetNameLabel(const Ref<Text>& label, const std::string& value) {
    if (label)
        label->richText = false;
    Set(label, value);
}
} // namespace

void LeaderboardUICon::Reflect(Reflector& r) {
    r.Field("screen", &LeaderboardUICon::screen);
    r.Field("tabs", &LeaderboardUICon::tabs);
    r.Field("rows", &LeaderboardUICon::rows);
    r.Field("rowRanks", &LeaderboardUICon::rowRanks);
    r.Field("rowNames", &LeaderboardUICon::rowNames);
    r.Field("rowScores", &LeaderboardUICon::rowScores);
    r.Field("playerLine", &LeaderboardUICon::playerLine);
    r.Field("nameText", &LeaderboardUICon::nameText);
    r.Field("nameHint", &LeaderboardUICon::nameHint);
    r.Method("OnClickClose", &LeaderboardUICon::OnClickClose);
    r.Method("OnClickTab", &LeaderboardUICon::OnClickTab);
    r.Method("OnClickEditName", &LeaderboardUICon::OnClickEditName);
}

// Index 0 and whatever is neither 1 nor 2 give the level board.
std::string LeaderboardUICon::BoardOfTab(int index) {
    switch (index) {
    case 1:
        return OrnGameConfig::R_Star();
    case 2:
        return OrnGameConfig::R_Medal();
    default:
        return OrnGameConfig::R_Level();
    }
}

void LeaderboardUICon::Awake() {
    Ref<LeaderboardUICon> self(this);
    // The services keep this callback, so it holds a Ref and looks the screen up at each call
    // instead of keeping a bare pointer.
    DesktopGameServices::SetLeaderboardScreen([self] {
        if (LeaderboardUICon* s = self.Get())
            s->Open();
    });
    if (GameObject* s = screen.Get())
        s->SetActive(false);
}

// Release is used here and not Set(false): the delayed return needs a later Tick, which a disabled
// component may not get.
void LeaderboardUICon::OnDisable() {
    m_edit.End();
    m_keys.Release(this);
}

void LeaderboardUICon::OnDestroy() {
    DesktopGameServices::SetLeaderboardScreen(nullptr);
}

bool LeaderboardUICon::isOpen() const {
    return screen && screen->activeSelf();
}

// Opens on the tab last chosen, since m_tab is not reset. An edit still running from before is
// dropped, so the name shown is the stored one.
void LeaderboardUICon::Open() {
    if (GameObject* s = screen.Get())
        s->SetActive(true);
    m_edit.End();
    m_openedThisFrame = true; // the key that opened it must not close it
    m_keys.Set(this, true);
    Refresh();
}

void LeaderboardUICon::OnClickClose() {
    m_edit.End();
    m_keys.Set(this, false);
    if (GameObject* s = screen.Get())
        s->SetActive(false);
}

void LeaderboardUICon::OnClickTab(int index) {
    // The fourth tab is the world's boards, a screen of their own over this one.
    if (index == 3) {
        if (WorldBoardUICon* world = WorldBoardUICon::Instance())
            world->Open();
        return;
    }
    // Keeps m_tab within 0 to 2, which the arrow keys' arithmetic in Update counts on.
    if (index < 0 || index > 2)
        return;
    m_tab = index;
    Refresh();
}

// Both starts and keeps an edit: pressed while one is running, it commits the draft.
void LeaderboardUICon::OnClickEditName() {
    if (m_edit.editing()) {
        CommitName();
        return;
    }
    const Ref<LeaderboardUICon> self(this);
    // With a pad in use and a picker in the scene, the edit happens there, and this screen is only
    // redrawn when a new name is kept. That comes frames later, hence the Ref. Otherwise the name
    // is edited in place below.
    if (NamePicker::EditPlayerNameWithPad([self] {
            if (LeaderboardUICon* board = self.Get())
                board->Refresh();
        }))
        return;
    m_edit.Begin(ServicesSettings::PlayerName());
    Refresh();
}

void LeaderboardUICon::CommitName() {
    const std::string draft = m_edit.draft();
    // The edit ends and the name is stored before Refresh, because ShowName draws the draft while
    // editing and the stored name afterwards.
    m_edit.End();
    ServicesSettings::SetPlayerName(draft);
    Refresh();
}

void LeaderboardUICon::StopEditing() {
    m_edit.End();
    Refresh();
}

void LeaderboardUICon::Update() {
    // Has to come before the returns below: the keyboard falls due for release when the screen is
    // already closed.
    m_keys.Tick(this);
    InputHint::Current(); // keeps track of the input in use, for the pad's A
    if (!isOpen())
        return;
    // An overlay over this screen (the letter picker) has the keys, through the frame it closes
    // in too (a pad's Start comes with an Escape).
    if (FocusPanel::keyboardTakenOver(this))
        return;
    // The world's boards over this screen have the keys.
    if (const WorldBoardUICon* world = WorldBoardUICon::Instance(); world && world->isOpen()) {
        m_openedThisFrame = true; // and the one that closes them does not act here too
        return;
    }
    // Spends one Update after opening without reading keys.
    if (m_openedThisFrame) {
        m_openedThisFrame = false;
        return;
    }
    // While a name is edited the arrows belong to the pad's letter picking, so this branch returns
    // before they can switch tabs.
    if (m_edit.editing()) {
        if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::JoystickButton0))
            CommitName();
        else if (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::JoystickButton1))
            StopEditing();
        else {
            m_edit.Apply(true);
            ShowName(); // the composition can change while the draft does not
        }
        return;
    }
    // From tab 0, Left gives (0 + 2) % 3 = 2; from tab 2, Right gives (2 + 1) % 3 = 0. Adding 2
    // instead of subtracting 1 keeps the value from going negative. The fourth tab is not part of
    // this round.
    if (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::JoystickButton1))
        OnClickClose();
    else if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::JoystickButton0))
        OnClickEditName(); // the keyboard's and the pad's way to the name field
    else if (Input::GetKeyDown(KeyCode::LeftArrow))
        OnClickTab((m_tab + 2) % 3);
    else if (Input::GetKeyDown(KeyCode::RightArrow))
        OnClickTab((m_tab + 1) % 3);
}

// Without installed services the list is empty and the rank 0, so the rows are hidden and the line
// below says there is no score.
void LeaderboardUICon::Refresh() {
    for (size_t i = 0; i < tabs.size(); ++i)
        if (Image* t = tabs[i].Get())
            t->color = static_cast<int>(i) == m_tab ? tabSelectedColor : tabColor;
    DesktopGameServices* gs = DesktopGameServices::Installed();
    const std::string board = BoardOfTab(m_tab);
    std::vector<LeaderboardStore::Entry> ranked =
        gs ? gs->store().Ranked(board) : std::vector<LeaderboardStore::Entry>{};
    const std::string me = gs && gs->store().player() ? gs->store().player()->id : "";
    const int myRank = gs ? gs->store().RankOf(board, me) : 0;
    // The scene's rows set the limit, not the list: with 10 rows and 4 entries, rows 4 to 9 are
    // hidden; with 12 entries the last two are not drawn. The label lists are checked one by one,
    // as they may be shorter than rows.
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool has = i < ranked.size();
        if (GameObject* row = rows[i] ? rows[i]->gameObject() : nullptr)
            row->SetActive(has);
        if (!has)
            continue;
        const LeaderboardStore::Entry& e = ranked[i];
        if (Image* img = rows[i].Get())
            img->color = e.playerId == me ? playerRowColor : rowColor;
        if (i < rowRanks.size())
            Set(rowRanks[i], std::to_string(i + 1));
        if (i < rowNames.size())
            SetNameLabel(rowNames[i], e.name);
        if (i < rowScores.size())
            Set(rowScores[i], std::to_string(e.score));
    }
    // Ranks count from 1 and the list from 0, so rank 3 reads ranked[2]. A rank of 0 means no
    // score.
    if (myRank > 0)
        Set(playerLine, TextFormat::Fill(Words("LeaderboardYourRank"),
                                         {std::to_string(myRank), std::to_string(ranked[myRank - 1].score)}));
    else
        Set(playerLine, Words("LeaderboardNoScore"));
    ShowName();
}

void LeaderboardUICon::ShowName() {
    SetNameLabel(nameText, m_edit.editing() ? m_edit.Shown() : ServicesSettings::PlayerName());
    if (Text* t = nameText.Get()) {
        // The label's own colour is read once, before the first tint. Read on a later call, it
        // could be the selection colour, which would then stay after the edit.
        if (!m_nameColorKept) {
            m_nameColor = t->color;
            m_nameColorKept = true;
        }
        t->color = m_edit.editing() && m_edit.allSelected() ? tabSelectedColor : m_nameColor;
    }
    Set(nameHint, Words(m_edit.editing() ? "LeaderboardNameEditing" : "LeaderboardNameEdit"));
}
