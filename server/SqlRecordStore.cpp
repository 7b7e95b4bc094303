/*
 * Keeps players, runs and rankings in SQL tables and moves a run from 'pending' through
 * 'verifying' to 'verified' or 'rejected'. AddRun stores it, ClaimRun hands the oldest waiting one
 * to a verifier, and FinishRun writes the verdict. For a verified run the same transaction brings
 * bests and totals up to date, so the boards are read from those two tables without scanning runs.
 * Lookups share Query, which works outside a transaction. Open comes first, since it creates the
 * tables and checks the schema version.
 */
#include "server/SqlRecordStore.h"

#include <algorithm>
#include <cstring>

namespace {
// Stored in meta when the database is new and compared at each start. IF NOT EXISTS leaves an
// existing table as it is, so a column changed in kTables does not reach an old database; raising
// this number makes the server refuse such a database instead.
constexpr int kSchemaVersion = 1;

// The tables, with the few words the two back-ends spell differently in {braces}.
const char* const kTables[] = {
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS players ("
    " id TEXT PRIMARY KEY, name TEXT NOT NULL, token_hash {blob} NOT NULL, created BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS runs ("
    " id {serial}, player TEXT NOT NULL REFERENCES players(id), level TEXT NOT NULL, car INTEGER NOT NULL,"
    " game_version TEXT NOT NULL, physics INTEGER NOT NULL, map_hash TEXT NOT NULL, car_hash TEXT NOT NULL,"
    " claimed_time {real} NOT NULL, claimed_stars INTEGER NOT NULL, steps INTEGER NOT NULL,"
    " inputs TEXT NOT NULL, replay {blob} NOT NULL, address TEXT NOT NULL, submitted BIGINT NOT NULL,"
    " status TEXT NOT NULL, claimed BIGINT, reason TEXT NOT NULL DEFAULT '', time {real}, stars INTEGER,"
    " medal INTEGER, verified BIGINT)",
    "CREATE INDEX IF NOT EXISTS runs_by_status ON runs (status, id)",
    // One row per player and level: the fastest verified run, and the most stars and the best
    // medal any verified run of theirs earned there.
    "CREATE TABLE IF NOT EXISTS bests ("
    " player TEXT NOT NULL, level TEXT NOT NULL, physics INTEGER NOT NULL, run BIGINT NOT NULL,"
    " steps INTEGER NOT NULL, time {real} NOT NULL, car INTEGER NOT NULL, stars INTEGER NOT NULL,"
    " medal INTEGER NOT NULL, PRIMARY KEY (player, level, physics))",
    "CREATE INDEX IF NOT EXISTS bests_by_time ON bests (level, physics, steps, run)",
    // The totals boards; *_run is the run that last raised the score (equal scores: first first).
    "CREATE TABLE IF NOT EXISTS totals ("
    " player TEXT NOT NULL, physics INTEGER NOT NULL, levels INTEGER NOT NULL, levels_run BIGINT NOT NULL,"
    " stars INTEGER NOT NULL, stars_run BIGINT NOT NULL, medals INTEGER NOT NULL, medals_run BIGINT NOT NULL,"
    " PRIMARY KEY (player, physics))",
    "CREATE INDEX IF NOT EXISTS totals_by_levels ON totals (physics, levels, levels_run)",
    "CREATE INDEX IF NOT EXISTS totals_by_stars ON totals (physics, stars, stars_run)",
    "CREATE INDEX IF NOT EXISTS totals_by_medals ON totals (physics, medals, medals_run)",
};

// Puts the back-end's own word in place of each braced one: "token_hash {blob} NOT NULL" becomes
// "token_hash BYTEA NOT NULL" on PostgreSQL and "token_hash BLOB NOT NULL" on SQLite.
std::string Dialected(std::string sql, SqlDialect d) {
    const bool pg = d == SqlDialect::Postgres;
    const struct {
        const char* word;
        const char* sqlite;
        const char* postgres;
    } words[] = {
        {"{blob}", "BLOB", "BYTEA"},
        {"{real}", "REAL", "DOUBLE PRECISION"},
        {"{serial}", "INTEGER PRIMARY KEY AUTOINCREMENT", "BIGSERIAL PRIMARY KEY"},
    };
    // The search starts over after each replacement, so a word used several times is replaced
    // everywhere. It ends because no replacement contains a braced word.
    for (const auto& w : words)
        for (size_t at; (at = sql.find(w.word)) != std::string::npos;)
            sql.replace(at, std::strlen(w.word), pg ? w.postgres : w.sqlite);
    return sql;
}

// Reads the same words RunStatusName gives. They also stand as literals in the SQL below, so a
// renamed status must change in all these places. An unknown word reads as Pending.
RunStatus StatusFromName(const std::string& s) {
    if (s == "verifying")
        return RunStatus::Verifying;
    if (s == "verified")
        return RunStatus::Verified;
    if (s == "rejected")
        return RunStatus::Rejected;
    return RunStatus::Pending;
}

// The column of each totals board; chosen from this table only, never from a request.
struct BoardColumns {
    const char* score;
    const char* run;
};
// The two columns belong together: the score decides the order and the run breaks ties.
BoardColumns ColumnsOf(Board b) {
    switch (b) {
    case Board::Stars:
        return {"stars", "stars_run"};
    case Board::Medals:
        return {"medals", "medals_run"};
    case Board::Levels:
        break;
    }
    return {"levels", "levels_run"};
}

// PendingFromRow reads these by position, from 0 for id to 14 for submitted, so the list and that
// function must change together.
constexpr const char* kRunColumns = "id, player, level, car, game_version, physics, map_hash, car_hash, "
                                    "claimed_time, claimed_stars, steps, inputs, replay, address, submitted";

PendingRun PendingFromRow(const SqlRow& r) {
    PendingRun p;
    p.id = SqlInt(r[0]);
    p.run.player = SqlText(r[1]);
    p.run.level = SqlText(r[2]);
    p.run.car = static_cast<int>(SqlInt(r[3]));
    p.run.gameVersion = SqlText(r[4]);
    p.run.physics = static_cast<int>(SqlInt(r[5]));
    p.run.mapHash = SqlText(r[6]);
    p.run.carHash = SqlText(r[7]);
    p.run.claimedTime = SqlReal(r[8]);
    p.run.claimedStars = static_cast<int>(SqlInt(r[9]));
    p.run.steps = static_cast<int>(SqlInt(r[10]));
    p.run.inputs = SqlText(r[11]);
    p.run.replay = SqlText(r[12]);
    p.run.address = SqlText(r[13]);
    p.run.submitted = SqlInt(r[14]);
    return p;
}

// Expects player, name, run, time, steps and car as the first six columns. A query may add a
// seventh and read it itself: PlayerOnLevel puts a count there, LevelRecords the level. The
// entry's level is not set here.
LevelEntry LevelFromRow(const SqlRow& r, int rank) {
    LevelEntry e;
    e.rank = rank;
    e.player = SqlText(r[0]);
    e.name = SqlText(r[1]);
    e.run = SqlInt(r[2]);
    e.time = SqlReal(r[3]);
    e.steps = static_cast<int>(SqlInt(r[4]));
    e.car = static_cast<int>(SqlInt(r[5]));
    return e;
}
} // namespace

const char* RunStatusName(RunStatus s) {
    switch (s) {
    case RunStatus::Verifying:
        return "verifying";
    case RunStatus::Verified:
        return "verified";
    case RunStatus::Rejected:
        return "rejected";
    case RunStatus::Pending:
        break;
    }
    return "pending";
}

const char* BoardName(Board b) {
    switch (b) {
    case Board::Stars:
        return "stars";
    case Board::Medals:
        return "medals";
    case Board::Levels:
        break;
    }
    return "levels";
}

// Compares with BoardName, so the spelling lives there alone. The match is exact: "Stars" gives
// nullopt. A new board must join this list too, or its name will not be found.
std::optional<Board> BoardFromName(const std::string& name) {
    for (Board b : {Board::Levels, Board::Stars, Board::Medals})
        if (name == BoardName(b))
            return b;
    return std::nullopt;
}

// Takes over the database. When the tables cannot be made or the schema differs, the store is
// destroyed together with its connections and null comes back.
std::unique_ptr<SqlRecordStore> SqlRecordStore::Open(std::unique_ptr<SqlDatabase> db, std::string& error) {
    std::unique_ptr<SqlRecordStore> store(new SqlRecordStore(std::move(db)));
    if (!store->CreateTables(error))
        return nullptr;
    return store;
}

// One transaction covers it all, so a failure halfway or a foreign schema version leaves the
// database as it was. Running it again on a finished database changes nothing.
bool SqlRecordStore::CreateTables(std::string& error) {
    const SqlDialect d = m_db->dialect();
    return m_db->With(
        true,
        [&](SqlConnection& c, std::string& err) {
            // The lock belongs to the transaction and is freed when that ends. SQLite needs none,
            // because BEGIN IMMEDIATE already keeps other writers out.
            if (d == SqlDialect::Postgres) {
                // Two servers starting on a new database at once: one creates, the other waits.
                if (!c.Run("SELECT pg_advisory_xact_lock(7210417)", {}, nullptr, err))
                    return false;
            }
            for (const char* t : kTables)
                if (!c.Run(Dialected(t, d), {}, nullptr, err))
                    return false;
            std::vector<SqlRow> rows;
            if (!c.Run("SELECT value FROM meta WHERE key = 'schema'", {}, &rows, err))
                return false;
            // A database without a version row is taken as new and gets the current version.
            if (rows.empty())
                return c.Run("INSERT INTO meta (key, value) VALUES ('schema', ?)",
                             {std::to_string(kSchemaVersion)}, nullptr, err);
            if (SqlText(rows[0][0]) != std::to_string(kSchemaVersion)) {
                err = "the database holds schema " + SqlText(rows[0][0]) + "; this server knows " +
                      std::to_string(kSchemaVersion);
                return false;
            }
            return true;
        },
        error);
}

// Runs one statement outside a transaction. Errors are not passed on: to the caller a failed query
// looks like one that found nothing. Clearing drops rows that arrived before the failure, so half
// a result is not taken for a whole one.
std::vector<SqlRow> SqlRecordStore::Query(std::string_view sql, const std::vector<SqlValue>& params) {
    std::vector<SqlRow> rows;
    std::string error;
    if (!m_db->With(
            false, [&](SqlConnection& c, std::string& err) { return c.Run(sql, params, &rows, err); }, error))
        rows.clear();
    return rows;
}

// An id already in use breaks the primary key and comes back as an error. The hash is wrapped in
// SqlBytes so that it is bound as binary and not as text.
bool SqlRecordStore::CreatePlayer(const PlayerRow& p, int64_t now, std::string& error) {
    return m_db->With(
        false,
        [&](SqlConnection& c, std::string& err) {
            return c.Run("INSERT INTO players (id, name, token_hash, created) VALUES (?, ?, ?, ?)",
                         {p.id, p.name, SqlBytes{std::string(p.tokenHash.begin(), p.tokenHash.end())}, now},
                         nullptr, err);
        },
        error);
}

std::optional<PlayerRow> SqlRecordStore::FindPlayer(const std::string& id) {
    const auto rows = Query("SELECT id, name, token_hash FROM players WHERE id = ?", {id});
    if (rows.empty())
        return std::nullopt;
    PlayerRow p;
    p.id = SqlText(rows[0][0]);
    p.name = SqlText(rows[0][1]);
    const std::string hash = SqlText(rows[0][2]);
    // The copy below fills an array of fixed size, so a stored hash of another length counts as no
    // player found; it is not cut or padded.
    if (hash.size() != p.tokenHash.size())
        return std::nullopt;
    std::copy(hash.begin(), hash.end(), p.tokenHash.begin());
    return p;
}

bool SqlRecordStore::RenamePlayer(const std::string& id, const std::string& name, std::string& error) {
    return m_db->With(
        false,
        [&](SqlConnection& c, std::string& err) {
            std::vector<SqlRow> rows;
            // An UPDATE that matches no row is no error in SQL. RETURNING gives back the id of the
            // changed row, so an empty answer shows that the player does not exist.
            if (!c.Run("UPDATE players SET name = ? WHERE id = ? RETURNING id", {name, id}, &rows, err))
                return false;
            if (rows.empty()) {
                err = "no player " + id;
                return false;
            }
            return true;
        },
        error);
}

// Stores the run as 'pending', where ClaimRun will find it, and returns its new id. The player
// must exist already, because runs.player is a foreign key.
std::optional<int64_t> SqlRecordStore::AddRun(const NewRun& r, std::string& error) {
    std::optional<int64_t> id;
    const bool ok = m_db->With(
        false,
        [&](SqlConnection& c, std::string& err) {
            std::vector<SqlRow> rows;
            if (!c.Run("INSERT INTO runs (player, level, car, game_version, physics, map_hash, car_hash, "
                       "claimed_time,"
                       " claimed_stars, steps, inputs, replay, address, submitted, status)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'pending') RETURNING id",
                       {r.player, r.level, static_cast<int64_t>(r.car), r.gameVersion,
                        static_cast<int64_t>(r.physics), r.mapHash, r.carHash, r.claimedTime,
                        static_cast<int64_t>(r.claimedStars), static_cast<int64_t>(r.steps), r.inputs,
                        SqlBytes{r.replay}, r.address, r.submitted},
                       &rows, err))
                return false;
            if (rows.empty()) {
                err = "the new run got no id";
                return false;
            }
            id = SqlInt(rows[0][0]);
            return true;
        },
        error);
    return ok ? id : std::nullopt;
}

// Picks the lowest id that is pending, or that was claimed before staleBefore and not finished, so
// a run whose verifier died is taken up again. With staleBefore 900, a claim made at 850 is taken
// over and one made at 900 is left alone.
std::optional<PendingRun> SqlRecordStore::ClaimRun(int64_t now, int64_t staleBefore, std::string& error) {
    // PostgreSQL: several verifiers on one database each take another run, none waits for a
    // row another has locked. SQLite has one writer at a time, so the subquery is enough.
    const std::string lock = m_db->dialect() == SqlDialect::Postgres ? " FOR UPDATE SKIP LOCKED" : "";
    // The lock clause goes inside the subquery, on the SELECT that picks the row. RETURNING gives
    // the updated row in the column order PendingFromRow needs.
    const std::string sql =
        "UPDATE runs SET status = 'verifying', claimed = ? WHERE id = (SELECT id FROM runs"
        " WHERE status = 'pending' OR (status = 'verifying' AND claimed < ?)"
        " ORDER BY id LIMIT 1" +
        lock + ") RETURNING " + kRunColumns;
    std::optional<PendingRun> out;
    m_db->With(
        true,
        [&](SqlConnection& c, std::string& err) {
            std::vector<SqlRow> rows;
            if (!c.Run(sql, {now, staleBefore}, &rows, err))
                return false;
            if (!rows.empty())
                out = PendingFromRow(rows[0]);
            return true;
        },
        error);
    return out;
}

// Writes the verdict and, for a verified run, raises the player's bests and totals in the same
// transaction. Either all of it is stored, or the run stays 'verifying' and can be claimed again
// once it is stale.
bool SqlRecordStore::FinishRun(int64_t id, const Verdict& v, int64_t now, std::string& error) {
    return m_db->With(
        true,
        [&](SqlConnection& c, std::string& err) {
            std::vector<SqlRow> rows;
            // The status test lets a run be finished only once. If a stale run was claimed a
            // second time, the first verdict to arrive is kept and the later one matches no row,
            // so the totals do not count it twice. For a verified run the verdict's replay
            // replaces the submitted one.
            const bool ran =
                v.verified
                    ? c.Run(
                          "UPDATE runs SET status = 'verified', reason = '', time = ?, stars = ?, medal = ?,"
                          " verified = ?, replay = ? WHERE id = ? AND status = 'verifying'"
                          " RETURNING player, level, physics, car",
                          {v.time, static_cast<int64_t>(v.stars), static_cast<int64_t>(v.medal), now,
                           SqlBytes{v.replay}, id},
                          &rows, err)
                    : c.Run("UPDATE runs SET status = 'rejected', reason = ?, verified = ? WHERE id = ? AND"
                            " status = 'verifying' RETURNING player, level, physics, car",
                            {v.reason, now, id}, &rows, err);
            if (!ran)
                return false;
            if (rows.empty()) {
                err = "run " + std::to_string(id) + " is not being verified";
                return false;
            }
            // A rejected run touches neither bests nor totals.
            if (!v.verified)
                return true;
            const std::string player = SqlText(rows[0][0]);
            const std::string level = SqlText(rows[0][1]);
            const int64_t physics = SqlInt(rows[0][2]);
            const int64_t car = SqlInt(rows[0][3]);
            // One player's bests change one at a time, whichever verifier finishes.
            if (m_db->dialect() == SqlDialect::Postgres &&
                !c.Run("SELECT id FROM players WHERE id = ? FOR UPDATE", {player}, nullptr, err))
                return false;
            // Must come after the lock on the player's row: two runs of one player finishing
            // together would otherwise both see the same old best and both add the same gain to
            // the totals.
            std::vector<SqlRow> old;
            if (!c.Run("SELECT steps, stars, medal FROM bests WHERE player = ? AND level = ? AND physics = ?",
                       {player, level, physics}, &old, err))
                return false;
            // What this run adds to the totals, not its own score. The starting values are those
            // of a first verified run on the level: all its stars count, and its medal counts as
            // one if it is above 2.
            int64_t newLevels = 0, newStars = v.stars, newMedals = v.medal > 2 ? 1 : 0;
            if (old.empty()) {
                newLevels = 1;
                if (!c.Run("INSERT INTO bests (player, level, physics, run, steps, time, car, stars, medal)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           {player, level, physics, id, static_cast<int64_t>(v.steps), v.time, car,
                            static_cast<int64_t>(v.stars), static_cast<int64_t>(v.medal)},
                           nullptr, err))
                    return false;
            } else {
                const int64_t oldSteps = SqlInt(old[0][0]);
                const int64_t oldStars = SqlInt(old[0][1]);
                const int64_t oldMedal = SqlInt(old[0][2]);
                // Only the gain over the old best counts. With 2 stars and medal 2 before, a run
                // with 3 stars and medal 3 gives newStars 1 and newMedals 1. A run with 1 star
                // gives max(0, 1 - 2) = 0, so the totals do not go down.
                newStars = std::max<int64_t>(0, v.stars - oldStars);
                newMedals = v.medal > 2 && oldMedal <= 2 ? 1 : 0;
                // Strictly fewer steps are needed: on an equal count the run already there keeps
                // its place.
                if (v.steps < oldSteps &&
                    !c.Run("UPDATE bests SET run = ?, steps = ?, time = ?, car = ? WHERE player = ? AND "
                           "level = ?"
                           " AND physics = ?",
                           {id, static_cast<int64_t>(v.steps), v.time, car, player, level, physics}, nullptr,
                           err))
                    return false;
                // Stars and medal are independent of the fastest run: a slower drive with more
                // stars raises them while run, steps, time and car stay. Each takes its own
                // maximum, so the two may come from different runs.
                if ((v.stars > oldStars || v.medal > oldMedal) &&
                    !c.Run("UPDATE bests SET stars = ?, medal = ? WHERE player = ? AND level = ? AND physics "
                           "= ?",
                           {std::max<int64_t>(oldStars, v.stars), std::max<int64_t>(oldMedal, v.medal),
                            player, level, physics},
                           nullptr, err))
                    return false;
            }
            // Without a gain the totals row stays untouched, and with it the runs that decide
            // ties.
            if (newLevels == 0 && newStars == 0 && newMedals == 0)
                return true;
            // Inserts the player's first row or adds the gains to the existing one; excluded is
            // the row the INSERT brought. A *_run column moves only when its score rises: with
            // gains of 0 levels, 1 star and 0 medals, stars_run becomes id and the other two stay.
            // A first insert puts id in all three, even beside a score of zero, which the boards
            // leave out.
            return c.Run(
                "INSERT INTO totals (player, physics, levels, levels_run, stars, stars_run, medals, "
                "medals_run)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (player, physics) DO UPDATE SET"
                " levels = totals.levels + excluded.levels,"
                " levels_run = CASE WHEN excluded.levels > 0 THEN excluded.levels_run ELSE totals.levels_run "
                "END,"
                " stars = totals.stars + excluded.stars,"
                " stars_run = CASE WHEN excluded.stars > 0 THEN excluded.stars_run ELSE totals.stars_run END,"
                " medals = totals.medals + excluded.medals,"
                " medals_run = CASE WHEN excluded.medals > 0 THEN excluded.medals_run ELSE totals.medals_run "
                "END",
                {player, physics, newLevels, id, newStars, id, newMedals, id}, nullptr, err);
        },
        error);
}

std::optional<RunInfo> SqlRecordStore::GetRun(int64_t id) {
    const auto rows = Query("SELECT r.id, r.player, p.name, r.level, r.car, r.physics, r.status, r.reason,"
                            " r.claimed_time, r.time, r.stars, r.medal, r.submitted"
                            " FROM runs r JOIN players p ON p.id = r.player WHERE r.id = ?",
                            {id});
    if (rows.empty())
        return std::nullopt;
    const SqlRow& r = rows[0];
    RunInfo info;
    info.id = SqlInt(r[0]);
    info.player = SqlText(r[1]);
    info.name = SqlText(r[2]);
    info.level = SqlText(r[3]);
    info.car = static_cast<int>(SqlInt(r[4]));
    info.physics = static_cast<int>(SqlInt(r[5]));
    info.status = StatusFromName(SqlText(r[6]));
    info.reason = SqlText(r[7]);
    info.claimedTime = SqlReal(r[8]);
    // time, stars and medal are NULL until the run is verified and then read as 0 here; status
    // tells such a zero from a real one.
    info.time = SqlReal(r[9]);
    info.stars = static_cast<int>(SqlInt(r[10]));
    info.medal = static_cast<int>(SqlInt(r[11]));
    info.submitted = SqlInt(r[12]);
    return info;
}

std::optional<std::string> SqlRecordStore::GetReplay(int64_t id) {
    // Before verification the replay column holds what was submitted, so the status test keeps
    // that from being handed out.
    const auto rows = Query("SELECT replay FROM runs WHERE id = ? AND status = 'verified'", {id});
    if (rows.empty())
        return std::nullopt;
    return SqlText(rows[0][0]);
}

std::array<int64_t, 4> SqlRecordStore::CountRuns() {
    // Indexed by the value of RunStatus, so those values must stay within 0 to 3. GROUP BY gives
    // no row for a status without runs, and its count stays zero.
    std::array<int64_t, 4> counts{};
    for (const SqlRow& r : Query("SELECT status, COUNT(*) FROM runs GROUP BY status", {}))
        counts[static_cast<size_t>(StatusFromName(SqlText(r[0])))] = SqlInt(r[1]);
    return counts;
}

// Fewest steps come first, and on equal steps the lower run id. No two entries share a run, so the
// order has no ties and the ranks go 1, 2, 3 without sharing.
std::vector<LevelEntry> SqlRecordStore::TopOfLevel(const std::string& level, int physics, int limit) {
    std::vector<LevelEntry> out;
    int rank = 0;
    for (const SqlRow& r : Query("SELECT b.player, p.name, b.run, b.time, b.steps, b.car FROM bests b"
                                 " JOIN players p ON p.id = b.player WHERE b.level = ? AND b.physics = ?"
                                 " ORDER BY b.steps, b.run LIMIT ?",
                                 {level, static_cast<int64_t>(physics), static_cast<int64_t>(limit)}))
        out.push_back(LevelFromRow(r, ++rank));
    return out;
}

// The rank is one more than the number of entries ahead, by the same order as TopOfLevel; the two
// must change together. Two entries with fewer steps and one with equal steps and a lower run make
// 3, hence rank 4.
std::optional<LevelEntry> SqlRecordStore::PlayerOnLevel(const std::string& level, int physics,
                                                        const std::string& player) {
    const auto rows = Query("SELECT b.player, p.name, b.run, b.time, b.steps, b.car,"
                            " (SELECT COUNT(*) FROM bests o WHERE o.level = b.level AND o.physics = b.physics"
                            "  AND (o.steps < b.steps OR (o.steps = b.steps AND o.run < b.run)))"
                            " FROM bests b JOIN players p ON p.id = b.player"
                            " WHERE b.level = ? AND b.physics = ? AND b.player = ?",
                            {level, static_cast<int64_t>(physics), player});
    if (rows.empty())
        return std::nullopt;
    return LevelFromRow(rows[0], static_cast<int>(SqlInt(rows[0][6])) + 1);
}

// Keeps an entry only when no other on its level beats it. Equal steps are settled by the lower
// run id, so exactly one is left per level, with rank 1. Levels without a verified run do not
// appear. The order is that of text, so "1-10" comes before "1-2".
std::vector<LevelEntry> SqlRecordStore::LevelRecords(int physics) {
    std::vector<LevelEntry> out;
    for (const SqlRow& r :
         Query("SELECT b.player, p.name, b.run, b.time, b.steps, b.car, b.level FROM bests b"
               " JOIN players p ON p.id = b.player WHERE b.physics = ? AND NOT EXISTS"
               " (SELECT 1 FROM bests o WHERE o.level = b.level AND o.physics = b.physics"
               "  AND (o.steps < b.steps OR (o.steps = b.steps AND o.run < b.run)))"
               " ORDER BY b.level",
               {static_cast<int64_t>(physics)})) {
        out.push_back(LevelFromRow(r, 1));
        out.back().level = SqlText(r[6]);
    }
    return out;
}

// Of two players with 30 stars, the one with the lower stars_run comes first. Scores of zero are
// left out. Column names cannot be bound as parameters, so they are joined into the text, while
// physics and limit stay bound.
std::vector<BoardEntry> SqlRecordStore::TopOfBoard(Board board, int physics, int limit) {
    const BoardColumns col = ColumnsOf(board);
    const std::string sql = std::string("SELECT t.player, p.name, t.") + col.score +
                            " FROM totals t JOIN players p ON p.id = t.player WHERE t.physics = ? AND t." +
                            col.score + " > 0 ORDER BY t." + col.score + " DESC, t." + col.run + " LIMIT ?";
    std::vector<BoardEntry> out;
    int rank = 0;
    for (const SqlRow& r : Query(sql, {static_cast<int64_t>(physics), static_cast<int64_t>(limit)}))
        out.push_back({++rank, SqlText(r[0]), SqlText(r[1]), SqlInt(r[2])});
    return out;
}

// Counts the players ahead by the order TopOfBoard uses: a higher score, or an equal one with a
// lower run. A player without a totals row or with a score of zero gets nullopt, just as that
// board does not list them.
std::optional<BoardEntry> SqlRecordStore::PlayerOnBoard(Board board, int physics, const std::string& player) {
    const BoardColumns col = ColumnsOf(board);
    const std::string s = col.score;
    const std::string r = col.run;
    const std::string sql =
        "SELECT t.player, p.name, t." + s +
        ", (SELECT COUNT(*) FROM totals o WHERE o.physics = t.physics"
        " AND (o." +
        s + " > t." + s + " OR (o." + s + " = t." + s + " AND o." + r + " < t." + r +
        "))) FROM totals t JOIN players p ON p.id = t.player WHERE t.physics = ? AND t.player = ?"
        " AND t." +
        s + " > 0";
    const auto rows = Query(sql, {static_cast<int64_t>(physics), player});
    if (rows.empty())
        return std::nullopt;
    return BoardEntry{static_cast<int>(SqlInt(rows[0][3])) + 1, SqlText(rows[0][0]), SqlText(rows[0][1]),
                      SqlInt(rows[0][2])};
}
