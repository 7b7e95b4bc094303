#pragma once
// Online records: the player's best runs sent to a records server, which drives each again and
// ranks it only when it comes out the same; the world's boards and each level's record read
// back; and "race the record", where the next races of a level have its world record as the
// ghost. Off unless the player turns on "Online records" in the settings (or the game is
// started with --server URL): then, and only then, a worker thread talks to the server (see
// platform/services/RecordsClient). Everything here runs on the frame thread and never waits.
//
// Settings (preference store): "OnlineRecords" int 1/0, missing = 0; "RecordsServer" string,
// the server's address (http://host:port), missing = "".

#include "foundation/OrnSingletonMono.h"
#include "platform/core/JSONNode.h"
#include "platform/services/RecordsAnswers.h"
#include "race/ReplayData.h"
#include "race/RunInputs.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class HttpTransport;
class RecordsClient;
class Reflector;

class OrnRecords : public OrnSingletonMono<OrnRecords> {
public:
    static constexpr const char* kOnlineRecords = "OnlineRecords";
    static constexpr const char* kRecordsServer = "RecordsServer";

    // The app installs how requests are made (libcurl); without one nothing is ever sent.
    static void InstallTransport(std::function<std::unique_ptr<HttpTransport>()> make);
    // --server URL: on, with this address, for this run only (the stored settings stay).
    static void SetServerThisRun(const std::string& url);

    static bool StoredOnline();
    static void SetStoredOnline(bool on);
    static std::string StoredServer();
    // False (nothing stored) when the address is not an http or https URL of a host.
    static bool SetStoredServer(const std::string& url);

    OrnRecords();
    ~OrnRecords() override;
    void Initial() override;
    void Update() override;
    void OnDestroy() override;
    // Starts or stops talking to the server as the settings now say.
    void Apply();
    bool online() const;
    // The name on the world's boards follows the player's name.
    void Rename(const std::string& name);
    const std::string& server() const { return m_server; }

    // A finished run that became the player's best on a shipped level: sent when online. It
    // holds its own copies, so its submission is made on the records worker, not at the finish.
    struct FinishedRun {
        int chapter = 0;
        int level = 0;
        int car = 0;
        int stars = 0;
        float time = 0;
        RunInputs inputs;
        JSONNode root;                   // the replay's root before its samples ("CarID")
        std::vector<ReplayData> samples; // one a physics step
    };
    void OfferRun(FinishedRun run);
    // What a submission is checked against, read from the game's assets (on the frame thread).
    struct ContentFacts {
        std::string mapDigest;
        std::string carDigest;
        int maxSteps = 0;
    };
    static ContentFacts FactsOf(int chapter, int level, int car);
    // The body of POST /v1/runs for a run ("" with a reason when it cannot be sent). Touches
    // nothing of the engine: safe on any thread.
    static std::string BuildSubmission(const FinishedRun& run, const ContentFacts& facts, std::string& why);
    // The same with the facts read now (the frame thread).
    static std::string BuildSubmission(const FinishedRun& run, std::string& why) {
        return BuildSubmission(run, FactsOf(run.chapter, run.level, run.car), why);
    }

    enum class State { None, Loading, Ready, Failed };
    struct BoardState {
        State state = State::None;
        WorldBoard board;
        std::string error;
    };
    // A world board: "levels", "stars", "medals" (the totals) or "C-L" (a level), with the
    // player's own row. Asked for again, it is fetched again.
    void FetchBoard(const std::string& board);
    const BoardState& Board(const std::string& board) const;

    // Every level's world record, for the level grid.
    void FetchLevelRecords();
    State levelRecordsState() const { return m_levelsState; }
    const WorldEntry* LevelRecord(int chapter, int level) const;

    // "Race the record" on a level: its record's replay is fetched (or taken from the cache)
    // and, once it checks out as a replay, is the ghost of the level's next races.
    void RaceTheRecord(int chapter, int level);
    void StopRacingTheRecord();
    State raceRecordState() const { return m_ghostState; }
    const std::string& raceRecordError() const { return m_ghostError; }
    // The replay file to race as the ghost of this level, "" when none is chosen or ready.
    std::string RecordGhostFile(int chapter, int level) const;

    // No request waiting or under way.
    bool Idle() const;
    int queuedRuns() const;
    // The last run the server accepted (0: none yet this session).
    int64_t lastAcceptedRun() const { return m_lastAccepted; }
    std::string playerId() const;

    static void Reflect(Reflector& r);

private:
    void OnAnswer(uint64_t ticket, int status, const std::string& body, const std::string& error);
    void DownloadGhost(const WorldEntry& record);
    std::string GhostFile(int64_t run) const;

    std::unique_ptr<RecordsClient> m_client;
    std::string m_server;
    std::map<std::string, BoardState> m_boards;
    std::map<uint64_t, std::string> m_boardTickets;
    uint64_t m_levelsTicket = 0;
    State m_levelsState = State::None;
    std::map<std::string, WorldEntry> m_levelRecords;

    // Race the record: the level, then its record, then its file.
    int m_ghostChapter = 0;
    int m_ghostLevel = 0;
    State m_ghostState = State::None;
    std::string m_ghostError;
    std::string m_ghostFile;
    uint64_t m_ghostRecordTicket = 0;
    uint64_t m_ghostDownloadTicket = 0;
    WorldEntry m_ghostRecord;
    int64_t m_lastAccepted = 0;
};
