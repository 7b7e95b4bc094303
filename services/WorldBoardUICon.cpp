/*
 * Drives the world board screen: it asks OrnRecords for the board of the chosen tab and draws
 * whatever state that board is in. User actions change the tab, the level or the server draft,
 * then call Fetch to request data and Refresh to redraw. Answers are not delivered by callback;
 * Update redraws on each frame while the screen is open, so a finished request shows up by itself.
 * The level is kept as text such as "2-7", which serves as label and board name and is split into
 * numbers only for races and ghost files.
 */
#include "services/WorldBoardUICon.h"

#include "foundation/GameData.h"
#include "foundation/TextFormat.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/input/Input.h"
#include "platform/services/RecordsClient.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "race/HeadlessRace.h"
#include "services/OrnRecords.h"
#include "services/RecordsServerField.h"
#include "services/ScreenText.h"

#include <cstdio>

namespace {
using ScreenText::Words;

void Set(const Ref<Text>& label, const std::string& value) {
    ScreenText::Show(label, value);
}

// Two decimals, so 17.874 reads "17.87s".
std::string Seconds(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2fs", t);
    return buf;
}

// The shipped levels in order, "1-1" to the last one.
std::vector<std::string> Levels() {
    std::vector<std::string> out;
    // Finds the levels by probing for map files. A chapter ends at its first missing level, so
    // with maps 1, 2 and 4 only the first two are listed.
    for (int c = 1; c <= 99; ++c) {
        const size_t before = out.size();
        for (int l = 1;
             l <= 99 && !Resources::FindFile(typeid(Template), HeadlessRace::MapPath(c, l)).empty(); ++l)
            out.push_back(std::to_string(c) + "-" + std::to_string(l));
        // A chapter that added nothing ends the whole search, so chapters must be numbered without
        // a gap.
        if (out.size() == before)
            break;
    }
    return out;
}

// Turns "2-7" into 2 and 7. Without a dash it returns false and leaves both numbers as they were;
// with one, atoi gives 0 for a part that has no number, so "2-" fails the final check.
bool SplitLevel(const std::string& level, int& c, int& l) {
    const size_t dash = level.find('-');
    if (dash == std::string::npos)
        return false;
    c = std::atoi(level.substr(0, dash).c_str());
    l = std::atoi(level.substr(dash + 1).c_str());
    return c > 0 && l > 0;
}

} // namespace

void WorldBoardUICon::Reflect(Reflector& r) {
    r.Field("screen", &WorldBoardUICon::screen);
    r.Field("onObj", &WorldBoardUICon::onObj);
    r.Field("offObj", &WorldBoardUICon::offObj);
    r.Field("serverText", &WorldBoardUICon::serverText);
    r.Field("serverHint", &WorldBoardUICon::serverHint);
    r.Field("statusText", &WorldBoardUICon::statusText);
    r.Field("tabs", &WorldBoardUICon::tabs);
    r.Field("levelRow", &WorldBoardUICon::levelRow);
    r.Field("levelName", &WorldBoardUICon::levelName);
    r.Field("prevLabel", &WorldBoardUICon::prevLabel);
    r.Field("nextLabel", &WorldBoardUICon::nextLabel);
    r.Field("raceLabel", &WorldBoardUICon::raceLabel);
    r.Field("rows", &WorldBoardUICon::rows);
    r.Field("rowRanks", &WorldBoardUICon::rowRanks);
    r.Field("rowNames", &WorldBoardUICon::rowNames);
    r.Field("rowScores", &WorldBoardUICon::rowScores);
    r.Field("playerLine", &WorldBoardUICon::playerLine);
    r.Method("OnClickClose", &WorldBoardUICon::OnClickClose);
    r.Method("OnClickTab", &WorldBoardUICon::OnClickTab);
    r.Method("OnClickPrevLevel", &WorldBoardUICon::OnClickPrevLevel);
    r.Method("OnClickNextLevel", &WorldBoardUICon::OnClickNextLevel);
    r.Method("OnClickRaceTheRecord", &WorldBoardUICon::OnClickRaceTheRecord);
    r.Method("OnClickOnline", &WorldBoardUICon::OnClickOnline);
    r.Method("OnClickEditServer", &WorldBoardUICon::OnClickEditServer);
}

void WorldBoardUICon::Awake() {
    s_instance = Ref<WorldBoardUICon>(this);
    if (GameObject* s = screen.Get())
        s->SetActive(false);
}

void WorldBoardUICon::OnDisable() {
    // Gives up the keyboard hold even when the component is disabled without the screen being
    // closed first.
    m_keys.Release(this);
}

void WorldBoardUICon::OnDestroy() {
    // Another instance may have taken the slot since; only the current holder may clear it.
    if (s_instance.Get() == this)
        s_instance.Reset();
}

bool WorldBoardUICon::isOpen() const {
    return screen && screen->activeSelf();
}

void WorldBoardUICon::Open() {
    // The level the player last raced or chose, when there is one.
    const GameData& d = GameData::Instance();
    // Must have the same form as the entries of Levels(), because StepLevel finds its place by
    // comparing the text.
    m_level = std::to_string(d.battleBigLv) + "-" + std::to_string(d.battleSmallLv);
    if (GameObject* s = screen.Get())
        s->SetActive(true);
    m_editing = false;
    // The key press that opened the screen can still read as down in this frame. Update skips its
    // key handling once, so that press does not also start an edit or close the screen.
    m_openedThisFrame = true;
    m_keys.Set(this, true);
    // The request goes out before the redraw, so Refresh draws the state the request leaves
    // behind.
    Fetch();
    Refresh();
}

void WorldBoardUICon::OnClickClose() {
    m_editing = false;
    m_keys.Set(this, false);
    if (GameObject* s = screen.Get())
        s->SetActive(false);
}

std::string WorldBoardUICon::BoardName() const {
    // Indexed by tabs 0 to 2; tab 3 takes the level instead. OnClickTab's range check keeps the
    // index inside this table.
    static const char* const kTotals[] = {"levels", "stars", "medals"};
    return m_tab == kLevelTab ? m_level : kTotals[m_tab];
}

void WorldBoardUICon::OnClickTab(int index) {
    if (index < 0 || index > kLevelTab)
        return;
    m_tab = index;
    Fetch();
    Refresh();
}

void WorldBoardUICon::StepLevel(int by) {
    const std::vector<std::string> levels = Levels();
    if (levels.empty())
        return;
    // A level that is not in the list counts as the first one, so stepping up from it lands on the
    // second.
    size_t at = 0;
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i] == m_level)
            at = i;
    const long n = static_cast<long>(levels.size());
    // Wraps at both ends. The extra + n is needed because % keeps the sign in C++: with 20 levels,
    // stepping back from 0 gives -1 % 20 = -1, then 19, the last level.
    m_level = levels[static_cast<size_t>(((static_cast<long>(at) + by) % n + n) % n)];
    // Stepping also switches to the level tab, so Up and Down work from the totals too.
    m_tab = kLevelTab;
    Fetch();
    Refresh();
}

void WorldBoardUICon::OnClickRaceTheRecord() {
    int c = 0, l = 0;
    if (OrnRecords* records = OrnRecords::Instance(); records && SplitLevel(m_level, c, l))
        records->RaceTheRecord(c, l);
    Refresh();
}

void WorldBoardUICon::OnClickOnline(bool on) {
    // Stores the choice first, since Fetch right after it asks only when the records are online.
    OrnRecords::SetStoredOnline(on);
    Fetch();
    Refresh();
}

void WorldBoardUICon::OnClickEditServer() {
    // One button does both jobs: the first press starts the edit, the next one commits it.
    if (m_editing) {
        CommitServer();
        return;
    }
    m_editing = true;
    m_draft = RecordsServerField::StartDraft();
    Refresh();
}

void WorldBoardUICon::CommitServer() {
    // A refused address leaves m_editing and m_draft alone, so the player can correct what was
    // typed.
    if (!RecordsServerField::Commit(m_draft)) {
        Set(statusText, TextFormat::Fill(Words("WorldFailed"), {m_draft}));
        return; // stays in the edit
    }
    m_editing = false;
    Fetch();
    Refresh();
}

void WorldBoardUICon::Fetch() {
    OrnRecords* records = OrnRecords::Instance();
    if (records && records->online())
        records->FetchBoard(BoardName());
}

void WorldBoardUICon::Refresh() {
    OrnRecords* records = OrnRecords::Instance();
    // True only when `records` is not null; the status text below relies on that when it reads
    // queuedRuns() without another check.
    const bool online = records && records->online();
    if (GameObject* on = onObj.Get())
        on->SetActive(OrnRecords::StoredOnline() || online);
    if (GameObject* off = offObj.Get())
        off->SetActive(!(OrnRecords::StoredOnline() || online));
    // Online, the address in use is shown; otherwise the stored one, which may be empty and then
    // reads as "none" text.
    const std::string server = online ? records->server() : OrnRecords::StoredServer();
    // While editing, the draft is shown with a trailing "_" as its cursor. The underscore is never
    // part of m_draft.
    Set(serverText, m_editing ? m_draft + "_" : server.empty() ? Words("RecordsServerNone") : server);
    Set(serverHint, Words(m_editing ? "RecordsServerEditing" : "RecordsServerEdit"));
    for (size_t i = 0; i < tabs.size(); ++i)
        if (Image* t = tabs[i].Get())
            t->color = static_cast<int>(i) == m_tab ? tabSelectedColor : tabColor;
    Set(levelName, m_level);
    Set(prevLabel, "<");
    Set(nextLabel, ">");
    if (GameObject* lr = levelRow.Get())
        lr->SetActive(m_tab == kLevelTab);

    // Stands in for the board when there is no OrnRecords, so the code below can read `b` without
    // null checks. In the status text the first match wins: offline, loading, failed, runs still
    // queued, then plain online.
    const OrnRecords::BoardState none;
    const OrnRecords::BoardState& b = records ? records->Board(BoardName()) : none;
    if (!online)
        Set(statusText, Words("WorldOffline"));
    else if (b.state == OrnRecords::State::Loading)
        Set(statusText, Words("WorldLoading"));
    else if (b.state == OrnRecords::State::Failed)
        Set(statusText, TextFormat::Fill(Words("WorldFailed"), {b.error}));
    else if (records->queuedRuns() > 0)
        Set(statusText,
            TextFormat::Fill(Words("WorldQueued"), {server, std::to_string(records->queuedRuns())}));
    else
        Set(statusText, TextFormat::Fill(Words("WorldOnline"), {server}));

    // Start at 0 because SplitLevel's result is not checked here and it may leave them unset.
    int c = 0, l = 0;
    SplitLevel(m_level, c, l);
    // A ghost file for this level is checked before the request state, so a record already on hand
    // reads as ready whatever the last request did.
    std::string race = Words("RaceTheRecord");
    if (records && !records->RecordGhostFile(c, l).empty())
        race = Words("RaceTheRecordReady");
    else if (records && records->raceRecordState() == OrnRecords::State::Loading)
        race = Words("RaceTheRecordLoading");
    else if (records && records->raceRecordState() == OrnRecords::State::Failed)
        race = Words("RaceTheRecordNone");
    Set(raceLabel, race);

    const bool level = m_tab == kLevelTab;
    const std::string me = records ? records->playerId() : "";
    const std::vector<WorldEntry>& entries = b.board.entries;
    // The rows are a fixed set that is reused: with 8 rows and 3 entries the last 5 are hidden,
    // and entries beyond the last row are not drawn.
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool has = b.state == OrnRecords::State::Ready && i < entries.size();
        if (GameObject* r = rows[i] ? rows[i]->gameObject() : nullptr)
            r->SetActive(has);
        if (!has)
            continue;
        const WorldEntry& e = entries[i];
        // The check for an empty id keeps an entry without a player id from being marked as the
        // player's own.
        if (Image* img = rows[i].Get())
            img->color = !me.empty() && e.player == me ? playerRowColor : rowColor;
        // The text columns are separate lists filled through Reflect, so each may be shorter than
        // `rows` and is checked on its own.
        if (i < rowRanks.size())
            Set(rowRanks[i], std::to_string(e.rank));
        if (i < rowNames.size())
            Set(rowNames[i], e.name);
        // The level board ranks by time, the totals by a count, so the tab decides which field is
        // shown.
        if (i < rowScores.size())
            Set(rowScores[i], level ? Seconds(e.time) : std::to_string(e.score));
    }
    // The player's line needs a Ready board. Without `you`, an empty board and one that merely
    // lacks the player get different words; in the other states the line is cleared.
    if (b.state == OrnRecords::State::Ready && b.board.you)
        Set(playerLine,
            TextFormat::Fill(Words("WorldYourRank"),
                             {std::to_string(b.board.you->rank),
                              level ? Seconds(b.board.you->time) : std::to_string(b.board.you->score)}));
    else if (b.state == OrnRecords::State::Ready)
        Set(playerLine, Words(entries.empty() ? "WorldEmpty" : "WorldNotRanked"));
    else
        Set(playerLine, "");
}

void WorldBoardUICon::Update() {
    // Comes before the open check, so the hold is ticked after the screen has closed as well.
    m_keys.Tick(this);
    if (!isOpen())
        return;
    Refresh(); // answers come in while it is up
    if (m_openedThisFrame) {
        m_openedThisFrame = false;
        return;
    }
    if (m_editing) {
        if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::JoystickButton0)) {
            CommitServer();
        } else if (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::JoystickButton1)) {
            // The draft is left as it is; the next edit overwrites it with StartDraft().
            m_editing = false;
            Refresh();
        } else {
            RecordsServerField::EditAddress(m_draft);
        }
        // Keeps the keys of an edit from also switching the tab or level below.
        return;
    }
    // Left adds 3 modulo 4, which is one step back without going negative: tab 2 gives 5 % 4 = 1,
    // and tab 0 wraps to 3. Right adds 1, so 3 wraps to 0.
    if (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::JoystickButton1))
        OnClickClose();
    else if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::JoystickButton0))
        OnClickEditServer();
    else if (Input::GetKeyDown(KeyCode::LeftArrow))
        OnClickTab((m_tab + kLevelTab) % (kLevelTab + 1));
    else if (Input::GetKeyDown(KeyCode::RightArrow))
        OnClickTab((m_tab + 1) % (kLevelTab + 1));
    else if (Input::GetKeyDown(KeyCode::UpArrow))
        StepLevel(1);
    else if (Input::GetKeyDown(KeyCode::DownArrow))
        StepLevel(-1);
}
