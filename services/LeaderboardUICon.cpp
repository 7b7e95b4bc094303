#include "services/LeaderboardUICon.h"

#include "foundation/OrnGameConfig.h"
#include "foundation/TextFormat.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/input/Input.h"
#include "platform/services/DesktopGameServices.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/ScreenText.h"
#include "services/ServicesSettings.h"
#include "services/WorldBoardUICon.h"

namespace {
using ScreenText::Words;
void Set(const Ref<Text>& label, const std::string& value) {
    ScreenText::Show(label, value);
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
    DesktopGameServices::SetLeaderboardScreen([self] {
        if (LeaderboardUICon* s = self.Get())
            s->Open();
    });
    if (GameObject* s = screen.Get())
        s->SetActive(false);
}

void LeaderboardUICon::OnDisable() {
    m_keys.Release(this);
}

void LeaderboardUICon::OnDestroy() {
    DesktopGameServices::SetLeaderboardScreen(nullptr);
}

bool LeaderboardUICon::isOpen() const {
    return screen && screen->activeSelf();
}

void LeaderboardUICon::Open() {
    if (GameObject* s = screen.Get())
        s->SetActive(true);
    m_editing = false;
    m_openedThisFrame = true; // the key that opened it must not close it
    m_keys.Set(this, true);
    Refresh();
}

void LeaderboardUICon::OnClickClose() {
    m_editing = false;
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
    if (index < 0 || index > 2)
        return;
    m_tab = index;
    Refresh();
}

void LeaderboardUICon::OnClickEditName() {
    if (m_editing) {
        CommitName();
        return;
    }
    m_editing = true;
    m_draft = ServicesSettings::PlayerName();
    Refresh();
}

void LeaderboardUICon::CommitName() {
    m_editing = false;
    ServicesSettings::SetPlayerName(m_draft);
    Refresh();
}

namespace {
// The letters a pad picks from, in the order Up walks them.
constexpr std::string_view kPickable = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ";

// Whole UTF-8 characters go, not single bytes.
void EraseLastCharacter(std::string& s) {
    if (s.empty())
        return;
    size_t cut = s.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) >> 6) == 2)
        --cut;
    s.erase(cut);
}
} // namespace

void LeaderboardUICon::ApplyTyping(std::string& draft) {
    const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    for (int k = 0; k < 26; ++k)
        if (Input::GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::A) + k)))
            draft += static_cast<char>((shift ? 'A' : 'a') + k);
    for (int k = 0; k < 10; ++k)
        if (Input::GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + k)))
            draft += static_cast<char>('0' + k);
    if (Input::GetKeyDown(KeyCode::Space))
        draft += ' ';
    if (Input::GetKeyDown(KeyCode::Backspace))
        EraseLastCharacter(draft);
    if (draft.size() > 20)
        draft.resize(20);
}

void LeaderboardUICon::ApplyPicking(std::string& draft) {
    if (Input::GetKeyDown(KeyCode::LeftArrow))
        EraseLastCharacter(draft);
    if (Input::GetKeyDown(KeyCode::RightArrow) && draft.size() < 20)
        draft += kPickable.front();
    const bool up = Input::GetKeyDown(KeyCode::UpArrow), down = Input::GetKeyDown(KeyCode::DownArrow);
    if (up == down)
        return;
    const size_t n = kPickable.size();
    // The last character steps to its neighbour in the list; one that is not in it (a typed
    // accent) or none at all starts at the list's first or last.
    const size_t at = draft.empty() ? std::string_view::npos : kPickable.find(draft.back());
    const size_t next =
        at == std::string_view::npos ? (up ? 0 : n - 1) : (up ? (at + 1) % n : (at + n - 1) % n);
    EraseLastCharacter(draft);
    draft += kPickable[next];
}

void LeaderboardUICon::Update() {
    m_keys.Tick(this);
    if (!isOpen())
        return;
    // The world's boards over this screen have the keys.
    if (const WorldBoardUICon* world = WorldBoardUICon::Instance(); world && world->isOpen()) {
        m_openedThisFrame = true; // and the one that closes them does not act here too
        return;
    }
    if (m_openedThisFrame) {
        m_openedThisFrame = false;
        return;
    }
    if (m_editing) {
        // The pad's A also reports the brake key (X): it saves before anything is typed.
        if (Input::GetKeyDown(KeyCode::JoystickButton0)) {
            CommitName();
            return;
        }
        const std::string before = m_draft;
        ApplyTyping(m_draft);
        ApplyPicking(m_draft);
        if (Input::GetKeyDown(KeyCode::Return))
            CommitName();
        else if (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::JoystickButton1)) {
            m_editing = false;
            Refresh();
        } else if (m_draft != before)
            Refresh();
        return;
    }
    if (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::JoystickButton1))
        OnClickClose();
    else if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::JoystickButton0))
        OnClickEditName(); // the keyboard's and the pad's way to the name field
    else if (Input::GetKeyDown(KeyCode::LeftArrow))
        OnClickTab((m_tab + 2) % 3);
    else if (Input::GetKeyDown(KeyCode::RightArrow))
        OnClickTab((m_tab + 1) % 3);
}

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
            Set(rowNames[i], e.name);
        if (i < rowScores.size())
            Set(rowScores[i], std::to_string(e.score));
    }
    if (myRank > 0)
        Set(playerLine, TextFormat::Fill(Words("LeaderboardYourRank"),
                                         {std::to_string(myRank), std::to_string(ranked[myRank - 1].score)}));
    else
        Set(playerLine, Words("LeaderboardNoScore"));
    Set(nameText, m_editing ? m_draft + "_" : ServicesSettings::PlayerName());
    Set(nameHint, Words(m_editing ? "LeaderboardNameEditing" : "LeaderboardNameEdit"));
}
