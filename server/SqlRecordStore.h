#pragma once
// The record store over SQL, the same statements on SQLite and on PostgreSQL (see
// docs/server.md for the tables). Bests and totals are kept up to date as runs are verified,
// so the boards are read with one indexed query each.

#include "server/RecordStore.h"
#include "server/SqlDatabase.h"

#include <memory>

class SqlRecordStore final : public RecordStore {
public:
    // Creates the tables when missing; nullptr with a reason when the database cannot be used.
    static std::unique_ptr<SqlRecordStore> Open(std::unique_ptr<SqlDatabase> db, std::string& error);

    bool CreatePlayer(const PlayerRow& player, int64_t now, std::string& error) override;
    std::optional<PlayerRow> FindPlayer(const std::string& id) override;
    bool RenamePlayer(const std::string& id, const std::string& name, std::string& error) override;

    std::optional<int64_t> AddRun(const NewRun& run, std::string& error) override;
    std::optional<PendingRun> ClaimRun(int64_t now, int64_t staleBefore, std::string& error) override;
    bool FinishRun(int64_t id, const Verdict& verdict, int64_t now, std::string& error) override;

    std::optional<RunInfo> GetRun(int64_t id) override;
    std::optional<std::string> GetReplay(int64_t id) override;
    std::array<int64_t, 4> CountRuns() override;

    std::vector<LevelEntry> TopOfLevel(const std::string& level, int physics, int limit) override;
    std::optional<LevelEntry> PlayerOnLevel(const std::string& level, int physics,
                                            const std::string& player) override;
    std::vector<LevelEntry> LevelRecords(int physics) override;
    std::vector<BoardEntry> TopOfBoard(Board board, int physics, int limit) override;
    std::optional<BoardEntry> PlayerOnBoard(Board board, int physics, const std::string& player) override;

    SqlDatabase& database() { return *m_db; }

private:
    explicit SqlRecordStore(std::unique_ptr<SqlDatabase> db) : m_db(std::move(db)) {}
    bool CreateTables(std::string& error);
    std::vector<SqlRow> Query(std::string_view sql, const std::vector<SqlValue>& params);

    std::unique_ptr<SqlDatabase> m_db;
};
