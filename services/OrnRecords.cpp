/*
 * Exchanges runs and world records with a server: it sends finished runs, reads boards and level
 * records, and fetches a record's replay as a ghost to race. Apply decides from the settings
 * whether a RecordsClient exists; without one, fetches fail at once and offered runs are ignored.
 * A request yields a ticket; Update polls the client and passes answers to OnAnswer, which matches
 * the ticket to the board, level list or ghost step waiting for it. Callers start a fetch, then
 * read its state as it goes from Loading to Ready or Failed.
 */
#include "services/OrnRecords.h"

#include "foundation/GameData.h"
#include "foundation/PrefKeys.h"
#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/JSONBinary.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Reflector.h"
#include "platform/core/Resources.h"
#include "platform/core/StaticReset.h"
#include "platform/core/Template.h"
#include "platform/services/Digest.h"
#include "platform/services/RecordsClient.h"
#include "race/CarManager.h"
#include "race/HeadlessRace.h"
#include "race/RaceContent.h"
#include "race/RunInputs.h"
#include "services/ServicesSettings.h"
#include "tools/editor/EditorPlaytest.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>

#ifndef GHOSTRIDGE_VERSION
// Used when the build defines no version; the text goes into each submission as "game".
#define GHOSTRIDGE_VERSION "0"
#endif

namespace {
struct Statics {
    // Makes the transport for each new client; while it is null, Apply keeps the records offline.
    std::function<std::unique_ptr<HttpTransport>()> makeTransport;
    // Empty means no override. Otherwise it takes the place of the stored server and switches
    // records on even if the stored setting is off.
    std::string serverThisRun;
    std::map<std::string, std::string> digests; // resource path -> SHA-256 of its file
    std::map<std::string, int> maxSteps;        // "C-L" -> the longest run that is sent
};

// A static reset assigns a fresh Statics, which drops the transport factory and the server
// override along with both caches, so InstallTransport has to be called again before records can
// go online.
Statics& S() {
    static Statics s;
    static const bool registered = [] {
        StaticReset::Register([] { S() = Statics{}; });
        return true;
    }();
    (void)registered;
    return s;
}

// The digest is worked out on the first request for a path and kept until a static reset, an empty
// result included. The returned reference points into the map, whose entries stay in place when
// others are added.
const std::string& CachedDigest(const std::string& resourcePath) {
    auto it = S().digests.find(resourcePath);
    if (it == S().digests.end())
        it = S().digests.emplace(resourcePath, RaceContent::TemplateDigest(resourcePath)).first;
    return it->second;
}

// Chapter 3, level 7 gives "3-7", the form used in server paths, cache keys, ghost file names and
// submissions.
std::string LevelKey(int chapter, int level) {
    return std::to_string(chapter) + "-" + std::to_string(level);
}

// A downloaded ghost is raced only if it reads as a replay the game can race: the same test
// the race's set-up makes of any replay file, and no more samples than a sent run may have.
bool CheckGhost(const std::string& file, std::string& why) {
    JSONParseResult r = JSONBinary::LoadFile(file);
    if (!r.ok()) {
        why = r.error;
        return false;
    }
    const JSONNode& samples = r.node["PosData"];
    const float time = r.node["GameTime"].AsFloat();
    if (!samples.IsArray() || samples.Count() == 0 || samples.Count() > RaceContent::kMaxReplaySteps) {
        why = "the record's replay holds no samples, or too many";
        return false;
    }
    // Both ends are excluded: 999.9 passes, while 0 and 1000 fail. The isfinite test is needed
    // because NaN would slip through both comparisons.
    if (!std::isfinite(time) || time <= 0 || time >= 1000) {
        why = "the record's replay has no usable time";
        return false;
    }
    if (Resources::FindFile(typeid(Template), HeadlessRace::CarPath(r.node["CarID"].AsInt())).empty()) {
        why = "the record's replay is of a car this game does not have";
        return false;
    }
    return true;
}
} // namespace

void OrnRecords::Reflect(Reflector&) {}

OrnRecords::OrnRecords() = default;
OrnRecords::~OrnRecords() = default;

// Takes effect at the next Apply; unlike the stored settings, neither this nor SetServerThisRun
// applies itself to a running instance, so both belong before Initial.
void OrnRecords::InstallTransport(std::function<std::unique_ptr<HttpTransport>()> make) {
    S().makeTransport = std::move(make);
}

void OrnRecords::SetServerThisRun(const std::string& url) {
    S().serverThisRun = url;
}

bool OrnRecords::StoredOnline() {
    // A missing key reads as 0, so records are off until the player turns them on.
    return PlayerPrefs::GetInt(kOnlineRecords, 0) > 0;
}

void OrnRecords::SetStoredOnline(bool on) {
    PlayerPrefs::SetInt(kOnlineRecords, on ? 1 : 0);
    // With no instance alive the setting is only stored, and Initial picks it up later.
    if (OrnRecords* r = Existing())
        r->Apply();
}

std::string OrnRecords::StoredServer() {
    return PlayerPrefs::GetString(kRecordsServer, "");
}

// A non-empty address that fails IsServerUrl is refused before anything is stored, so both the old
// setting and the running client stay as they were. Empty text is stored as given.
bool OrnRecords::SetStoredServer(const std::string& url) {
    if (!url.empty() && !RecordsClient::IsServerUrl(url))
        return false;
    PlayerPrefs::SetString(kRecordsServer, url);
    if (OrnRecords* r = Existing())
        r->Apply();
    return true;
}

void OrnRecords::Initial() {
    Apply();
}

void OrnRecords::OnDestroy() {
    // Must come before the base class's teardown, while the rest of this object is still whole.
    m_client.reset(); // stops the worker; queued runs stay on disk
    OrnSingletonMono<OrnRecords>::OnDestroy();
}

bool OrnRecords::online() const {
    return m_client && m_client->started();
}

void OrnRecords::Rename(const std::string& name) {
    if (online())
        m_client->Rename(name);
}

// Brings the client in line with the current settings and may be called at any time. Going online
// needs an address that passes IsServerUrl, a transport factory, a persistent data path, and
// either the override or the stored switch; if one is lacking, the client is released.
void OrnRecords::Apply() {
    const Statics& s = S();
    const bool thisRun = !s.serverThisRun.empty();
    const std::string url = thisRun ? s.serverThisRun : StoredServer();
    const bool on = (thisRun || StoredOnline()) && RecordsClient::IsServerUrl(url) && s.makeTransport &&
                    Application::hasPersistentDataPath();
    if (!on) {
        if (m_client && m_client->started())
            Debug::LogDeveloper("Records: offline");
        m_client.reset();
        m_server.clear();
        return;
    }
    // The same server with a started client changes nothing, so toggling a setting to its current
    // value does not interrupt the worker.
    if (m_client && m_client->started() && m_server == url)
        return;
    // The assignment destroys the previous client before Start runs on the new one, so the two are
    // never started side by side on the same data path.
    m_client = std::make_unique<RecordsClient>(s.makeTransport());
    m_server = url;
    std::string name = ServicesSettings::PlayerName();
    m_client->Start(url, Application::persistentDataPath(), name.empty() ? "Player" : name);
    Debug::LogDeveloper("Records: online with " + url);
}

// Gathers what BuildSubmission needs from the game's content. It fills the shared caches, which
// have no lock, so it is called before the work is handed to the worker.
OrnRecords::ContentFacts OrnRecords::FactsOf(int chapter, int level, int car) {
    ContentFacts f;
    f.mapDigest = CachedDigest(HeadlessRace::MapPath(chapter, level));
    f.carDigest = CachedDigest(HeadlessRace::CarPath(car));
    // The map's medal times do not change while the game runs: read them once a level.
    auto& steps = S().maxSteps;
    const std::string key = LevelKey(chapter, level);
    auto it = steps.find(key);
    if (it == steps.end())
        it = steps.emplace(key, RaceContent::MaxSteps(chapter, level)).first;
    f.maxSteps = it->second;
    return f;
}

// Runs on the client's worker, so it works from its arguments and leaves the shared caches alone.
// An empty return means the run cannot be sent, with the reason in why; the cheap checks come
// before the replay is built.
std::string OrnRecords::BuildSubmission(const FinishedRun& run, const ContentFacts& facts, std::string& why) {
    if (run.inputs.StepCount() < 1 || run.inputs.StepCount() > facts.maxSteps) {
        why =
            "the run is longer than the longest run of " + LevelKey(run.chapter, run.level) + " that is kept";
        return "";
    }
    if (facts.mapDigest.empty() || facts.carDigest.empty()) {
        why = "not a shipped level and car";
        return "";
    }
    std::string replay;
    if (!CarManager::ReplayBytes(run.root, run.samples, run.time, replay, why))
        return "";
    // The limit applies to the raw replay bytes, before Base64 makes them about a third longer.
    if (replay.size() > static_cast<size_t>(RaceContent::kMaxReplayBytes)) {
        why = "the replay is larger than " + std::to_string(RaceContent::kMaxReplayBytes) + " bytes";
        return "";
    }
    // Going through text keeps float noise out of the time: 83.1f widened directly would be
    // written as 83.0999984741211, while its text "83.1" parses back to 83.1. The digests name the
    // exact map and car files that the run used.
    nlohmann::json j{{"level", LevelKey(run.chapter, run.level)},
                     {"car", run.car},
                     {"game", GHOSTRIDGE_VERSION},
                     {"physics", run.inputs.physics},
                     {"map", facts.mapDigest},
                     {"carTemplate", facts.carDigest},
                     // The time as the replay keeps it, seven significant digits.
                     {"time", std::stod(JSONNode::Float(run.time).AsString())},
                     {"stars", run.stars},
                     {"steps", run.inputs.StepCount()},
                     {"replay", Digest::Base64(replay)}};
    std::string body = j.dump();
    // The inputs go in as their own exact text (a float a JSON writer would print as a double).
    body.pop_back();
    // The brace removed above returns after the spans: {"level":"3-7"} would become
    // {"level":"3-7","inputs":X}. The leading comma is right because the object already has
    // fields.
    body += ",\"inputs\":" + run.inputs.SpansJson() + "}";
    return body;
}

void OrnRecords::OfferRun(FinishedRun run) {
    if (!online())
        return;
    // Only the shipped levels are ranked: a level of one's own is never sent.
    if (GameData::Instance().IsOwnLevel())
        return;
    // A play-test races the map being edited, not the shipped one.
    if (FindObjectOfType<EditorPlaytest>(true)) {
        Debug::LogDeveloper("Records: a play-test is not sent");
        return;
    }
    const std::string key = LevelKey(run.chapter, run.level);
    // What needs the engine is read here; the rest (the replay's bytes, Base64, the JSON) is
    // made on the worker.
    ContentFacts facts = FactsOf(run.chapter, run.level, run.car);
    // FactsOf has to run before this call, since the capture moves run away and nothing later in
    // this method may read it. The lambda owns all it uses, so it does not depend on this object
    // when the worker runs it.
    m_client->Submit(key, [run = std::move(run), facts = std::move(facts), key](std::string& why) {
        std::string body = BuildSubmission(run, facts, why);
        if (body.empty())
            why = "the run of " + key + " is not sent: " + why;
        return body;
    });
    Debug::LogDeveloper("Records: the run of " + key + " is on its way");
}

void OrnRecords::FetchBoard(const std::string& board) {
    // The entry is created before any check, so even a refused request leaves a state and an error
    // for Board to return.
    BoardState& b = m_boards[board];
    if (!online()) {
        b.state = State::Failed;
        b.error = "Online records are off";
        return;
    }
    const std::string player = m_client->playerId();
    const std::string mine = player.empty() ? "" : "&player=" + player;
    std::string path;
    if (board == "levels" || board == "stars" || board == "medals") {
        path = "/v1/boards/" + board + "?limit=10" + mine;
    } else {
        // "C-L" only: nothing else ever reaches the path.
        const size_t dash = board.find('-');
        // c and l are set inside the condition and are valid only when all its tests pass. The
        // path is rebuilt from these numbers, not from the caller's text: "03-7" asks for 3-7,
        // while "3-" fails because its level reads as 0.
        int c = 0, l = 0;
        if (dash == std::string::npos || board.size() > 5 ||
            board.find_first_not_of("0123456789-") != std::string::npos ||
            (c = std::atoi(board.substr(0, dash).c_str())) < 1 ||
            (l = std::atoi(board.substr(dash + 1).c_str())) < 1) {
            b.state = State::Failed;
            b.error = "no such board";
            return;
        }
        path = "/v1/levels/" + LevelKey(c, l) + "/records?limit=10" + mine;
    }
    b.state = State::Loading;
    b.error.clear();
    // Several requests may be open at once, each ticket remembering its board. Entries from an
    // earlier answer stay in b.board while the new one loads.
    m_boardTickets[m_client->Get(path)] = board;
}

// A board that was never requested gives one shared default state, so the reference is valid in
// either case.
const OrnRecords::BoardState& OrnRecords::Board(const std::string& board) const {
    static const BoardState none;
    const auto it = m_boards.find(board);
    return it == m_boards.end() ? none : it->second;
}

void OrnRecords::FetchLevelRecords() {
    if (!online()) {
        m_levelsState = State::Failed;
        return;
    }
    m_levelsState = State::Loading;
    // A newer ticket replaces the older one, whose answer then matches nothing and is ignored.
    // Records already held stay readable until the new list has been decoded.
    m_levelsTicket = m_client->Get("/v1/levels");
}

// Null means no record is known for the level. The pointer leads into m_levelRecords, which the
// next successful level list clears, so don't keep it across an Update.
const WorldEntry* OrnRecords::LevelRecord(int chapter, int level) const {
    const auto it = m_levelRecords.find(LevelKey(chapter, level));
    return it == m_levelRecords.end() ? nullptr : &it->second;
}

// First step of two: this asks for the level's top entry, and its answer leads to DownloadGhost.
// Clearing the download ticket keeps a replay still on its way for an earlier choice from being
// taken for this level's ghost.
void OrnRecords::RaceTheRecord(int chapter, int level) {
    m_ghostChapter = chapter;
    m_ghostLevel = level;
    m_ghostFile.clear();
    m_ghostError.clear();
    m_ghostDownloadTicket = 0;
    if (!online()) {
        m_ghostState = State::Failed;
        m_ghostError = "Online records are off";
        return;
    }
    m_ghostState = State::Loading;
    m_ghostRecordTicket = m_client->Get("/v1/levels/" + LevelKey(chapter, level) + "/records?limit=1");
}

void OrnRecords::StopRacingTheRecord() {
    m_ghostChapter = m_ghostLevel = 0;
    m_ghostState = State::None;
    m_ghostFile.clear();
    // With both tickets at zero, an answer still under way finds no match and cannot bring the
    // ghost back.
    m_ghostRecordTicket = m_ghostDownloadTicket = 0;
}

// Empty text means there is no ghost to race, be it still loading, failed or chosen for another
// level.
std::string OrnRecords::RecordGhostFile(int chapter, int level) const {
    if (m_ghostState != State::Ready || chapter != m_ghostChapter || level != m_ghostLevel)
        return "";
    return m_ghostFile;
}

// The run number is part of the name, so a new record gets a new file: run 42 on 3-7 ends in
// "Ghost_3-7_42.json". The level comes from the current choice, which must be set first.
std::string OrnRecords::GhostFile(int64_t run) const {
    return Application::persistentDataPath() + "/Records/Ghosts/Ghost_" +
           LevelKey(m_ghostChapter, m_ghostLevel) + "_" + std::to_string(run) + ".json";
}

void OrnRecords::DownloadGhost(const WorldEntry& record) {
    // Kept so that OnAnswer can rebuild the same file name and log the holder once the download
    // ends.
    m_ghostRecord = record;
    const std::string file = GhostFile(record.run);
    std::string why;
    std::error_code ec;
    // A cached file is checked again before use; if it fails, it is downloaded anew and the state
    // stays Loading.
    if (std::filesystem::is_regular_file(file, ec) && CheckGhost(file, why)) {
        m_ghostFile = file;
        m_ghostState = State::Ready;
        Debug::LogDeveloper("Records: racing the world record of " + LevelKey(m_ghostChapter, m_ghostLevel) +
                            " (run " + std::to_string(record.run) + ", cached)");
        return;
    }
    m_ghostDownloadTicket = m_client->Download("/v1/runs/" + std::to_string(record.run) + "/replay", file,
                                               static_cast<size_t>(RaceContent::kMaxReplayBytes));
}

bool OrnRecords::Idle() const {
    // No client counts as idle, so a caller waiting for the work to end does not hang when records
    // are off.
    return !m_client || m_client->Idle();
}

int OrnRecords::queuedRuns() const {
    return m_client ? m_client->queuedRuns() : 0;
}

std::string OrnRecords::playerId() const {
    return m_client ? m_client->playerId() : "";
}

void OrnRecords::Update() {
    if (!m_client)
        return;
    for (RecordsClient::Event& e : m_client->Poll()) {
        switch (e.kind) {
        case RecordsClient::Event::Kind::Answer:
            OnAnswer(e.ticket, e.status, e.body, e.error);
            break;
        case RecordsClient::Event::Kind::Submitted:
            m_lastAccepted = e.run;
            Debug::LogDeveloper("Records: the server has the run of " + e.key + " (run " +
                                std::to_string(e.run) + ")");
            break;
        // A kept run stays queued for another attempt, while a dropped one was refused by the
        // server.
        case RecordsClient::Event::Kind::SubmissionKept:
            Debug::Log("Records: the run of " + e.key + " is kept to be sent later: " + e.error);
            break;
        case RecordsClient::Event::Kind::SubmissionDropped:
            Debug::Log("Records: the server refused the run of " + e.key + ": " + e.error);
            break;
        case RecordsClient::Event::Kind::Profile:
            if (!e.name.empty())
                Debug::LogDeveloper("Records: profile \"" + e.name + "\" on " + m_server);
            break;
        }
    }
}

// Tests the ticket against each kind of open request in turn; one that matches none, because it
// was replaced or cancelled, is ignored.
void OrnRecords::OnAnswer(uint64_t ticket, int status, const std::string& body, const std::string& error) {
    // Status 0 stands for no answer from the server. A given error text wins over the status, so
    // 503 with no text becomes "the server answered 503".
    const std::string failure = status == 0     ? (error.empty() ? "no answer" : error)
                                : error.empty() ? "the server answered " + std::to_string(status)
                                                : error;
    if (const auto it = m_boardTickets.find(ticket); it != m_boardTickets.end()) {
        // Copied before the erase, which destroys the string the iterator refers to.
        const std::string name = it->second;
        m_boardTickets.erase(it);
        BoardState& b = m_boards[name];
        std::string why;
        std::optional<WorldBoard> board;
        // The dash tells a level's board such as "3-7" from the totals boards, which are decoded
        // differently.
        if (status == 200)
            board = name.find('-') != std::string::npos ? RecordsAnswers::DecodeLevelBoard(body, why)
                                                        : RecordsAnswers::DecodeTotalsBoard(body, why);
        if (board) {
            b.board = std::move(*board);
            b.state = State::Ready;
            b.error.clear();
        } else {
            b.state = State::Failed;
            // With status 200 the request itself succeeded, so the reason is the decoder's;
            // otherwise it is the transport's or the server's.
            b.error = status == 200 ? why : failure;
            Debug::Log("Records: the world board " + name + " could not be read: " + b.error);
        }
        return;
    }
    if (ticket == m_levelsTicket) {
        m_levelsTicket = 0;
        std::string why;
        std::optional<std::vector<WorldLevel>> levels =
            status == 200 ? RecordsAnswers::DecodeLevels(body, why) : std::nullopt;
        if (!levels) {
            m_levelsState = State::Failed;
            Debug::Log("Records: the levels' records could not be read: " + (status == 200 ? why : failure));
            return;
        }
        m_levelRecords.clear();
        // Levels nobody has finished carry no record and are left out, which is why LevelRecord
        // answers null for them.
        for (WorldLevel& l : *levels)
            if (l.record)
                m_levelRecords[l.level] = *l.record;
        m_levelsState = State::Ready;
        return;
    }
    if (ticket == m_ghostRecordTicket) {
        m_ghostRecordTicket = 0;
        std::string why;
        std::optional<WorldBoard> board =
            status == 200 ? RecordsAnswers::DecodeLevelBoard(body, why) : std::nullopt;
        // A readable but empty board is no fault of the request: the level simply has no record,
        // and the message says so.
        if (!board || board->entries.empty()) {
            m_ghostState = State::Failed;
            m_ghostError = !board ? (status == 200 ? why : failure) : "no world record yet";
            Debug::Log("Records: no world record to race on " + LevelKey(m_ghostChapter, m_ghostLevel) +
                       ": " + m_ghostError);
            return;
        }
        DownloadGhost(board->entries.front());
        return;
    }
    if (ticket == m_ghostDownloadTicket) {
        m_ghostDownloadTicket = 0;
        const std::string file = GhostFile(m_ghostRecord.run);
        std::string why;
        // A bad status skips the file check. On either failure the file is removed, and the
        // error_code overload keeps a missing file from throwing.
        if (status != 200 || !CheckGhost(file, why)) {
            std::error_code ec;
            std::filesystem::remove(file, ec);
            m_ghostState = State::Failed;
            m_ghostError = status == 200 ? why : failure;
            Debug::Log("Records: the world record of " + LevelKey(m_ghostChapter, m_ghostLevel) +
                       " is not raced: " + m_ghostError);
            return;
        }
        // One ghost kept per level: the record it replaced is of no more use.
        std::error_code ec;
        // The closing underscore matters: "Ghost_1-1_" matches "Ghost_1-1_42.json" but not
        // "Ghost_1-12_42.json". This is reached only after the new file has passed CheckGhost.
        const std::string prefix = "Ghost_" + LevelKey(m_ghostChapter, m_ghostLevel) + "_";
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(file).parent_path(), ec))
            if (entry.path().filename().string().rfind(prefix, 0) == 0 && entry.path().string() != file)
                std::filesystem::remove(entry.path(), ec);
        m_ghostFile = file;
        m_ghostState = State::Ready;
        Debug::LogDeveloper("Records: racing the world record of " + LevelKey(m_ghostChapter, m_ghostLevel) +
                            " (run " + std::to_string(m_ghostRecord.run) + ", " + m_ghostRecord.name + ")");
    }
}
