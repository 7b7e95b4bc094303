#pragma once
// Where the records server keeps players, submitted runs and the boards: one interface, one
// implementation over SQL (SqlRecordStore) on either back-end (SQLite embedded, PostgreSQL).
// Every method is safe to call from several threads at once; a write has reached the disk (or
// the database's log) when it returns true.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using TokenHash = std::array<unsigned char, 32>;

struct PlayerRow {
    std::string id;
    std::string name;
    TokenHash tokenHash{};
};

// A run as it was submitted; the server keeps it whatever its verdict.
struct NewRun {
    std::string player;
    std::string level; // "C-L"
    int car = 0;
    std::string gameVersion;
    int physics = 0;
    std::string mapHash;
    std::string carHash;
    double claimedTime = 0;
    int claimedStars = 0;
    int steps = 0;
    std::string inputs; // the spans, as JSON text
    std::string replay; // the replay file's bytes
    std::string address;
    int64_t submitted = 0; // unix seconds
};

struct PendingRun {
    int64_t id = 0;
    NewRun run;
};

enum class RunStatus { Pending, Verifying, Verified, Rejected };
const char* RunStatusName(RunStatus s);

// What driving a run again decided.
struct Verdict {
    bool verified = false;
    std::string reason; // why it was rejected ("" when verified)
    double time = 0;    // the verified time, as the replay keeps it
    int steps = 0;
    int stars = 0;
    int medal = 0;
    std::string replay; // the replay as the server drove it (verified runs)
};

struct RunInfo {
    int64_t id = 0;
    std::string player;
    std::string name;
    std::string level;
    int car = 0;
    int physics = 0;
    RunStatus status = RunStatus::Pending;
    std::string reason;
    double claimedTime = 0;
    double time = 0;
    int stars = 0;
    int medal = 0;
    int64_t submitted = 0;
};

// One row of a level's board: the player's best verified run.
struct LevelEntry {
    int rank = 0;
    std::string level; // "C-L" (LevelRecords only)
    std::string player;
    std::string name;
    int64_t run = 0;
    double time = 0;
    int steps = 0;
    int car = 0;
};

enum class Board { Levels, Stars, Medals };
const char* BoardName(Board b);
std::optional<Board> BoardFromName(const std::string& name);

struct BoardEntry {
    int rank = 0;
    std::string player;
    std::string name;
    int64_t score = 0;
};

class RecordStore {
public:
    virtual ~RecordStore() = default;

    virtual bool CreatePlayer(const PlayerRow& player, int64_t now, std::string& error) = 0;
    virtual std::optional<PlayerRow> FindPlayer(const std::string& id) = 0;
    virtual bool RenamePlayer(const std::string& id, const std::string& name, std::string& error) = 0;

    // Kept as pending; the id once it is durable.
    virtual std::optional<int64_t> AddRun(const NewRun& run, std::string& error) = 0;
    // The oldest pending run, now marked as being verified by the caller. A run claimed before
    // `staleBefore` whose verifier never finished is claimed again.
    virtual std::optional<PendingRun> ClaimRun(int64_t now, int64_t staleBefore, std::string& error) = 0;
    // Records the verdict of a claimed run and, when verified, the player's bests and totals.
    virtual bool FinishRun(int64_t id, const Verdict& verdict, int64_t now, std::string& error) = 0;

    virtual std::optional<RunInfo> GetRun(int64_t id) = 0;
    // The replay of a verified run.
    virtual std::optional<std::string> GetReplay(int64_t id) = 0;
    // How many runs are in each state (pending, verifying, verified, rejected).
    virtual std::array<int64_t, 4> CountRuns() = 0;

    // The best `limit` players of a level, one best run each, fastest first.
    virtual std::vector<LevelEntry> TopOfLevel(const std::string& level, int physics, int limit) = 0;
    virtual std::optional<LevelEntry> PlayerOnLevel(const std::string& level, int physics,
                                                    const std::string& player) = 0;
    // The record (rank 1) of every level that has one.
    virtual std::vector<LevelEntry> LevelRecords(int physics) = 0;
    // Levels completed, stars or gold medals over the verified runs, highest first; equal
    // scores by who reached them first.
    virtual std::vector<BoardEntry> TopOfBoard(Board board, int physics, int limit) = 0;
    virtual std::optional<BoardEntry> PlayerOnBoard(Board board, int physics, const std::string& player) = 0;
};
