/*
 * Runs SQL over a pool of connections and hides from the caller whether SQLite or PostgreSQL
 * answers. OpenSqlite and OpenPostgres fill the pool; With takes one connection out, hands it to
 * the caller's work and puts it back, adding BEGIN, COMMIT, ROLLBACK and retries when a
 * transaction is asked for. A connection's Run binds the parameters, executes the statement and
 * turns result columns into SqlValue. Run and With also share a thread-local flag: a failing Run
 * notes there whether another try can help, and With reads it on the same thread.
 */
#include "server/SqlDatabase.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <map>
#include <thread>

// Doubles are cut toward zero, so 2.9 reads as 2. Null, text and bytes read as 0, so a NULL column
// looks like zero to the caller.
int64_t SqlInt(const SqlValue& v) {
    if (const auto* i = std::get_if<int64_t>(&v))
        return *i;
    if (const auto* d = std::get_if<double>(&v))
        return static_cast<int64_t>(*d);
    return 0;
}

double SqlReal(const SqlValue& v) {
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* i = std::get_if<int64_t>(&v))
        return static_cast<double>(*i);
    return 0;
}

// Numbers are not formatted: they read as an empty string, just as null does.
std::string SqlText(const SqlValue& v) {
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    if (const auto* b = std::get_if<SqlBytes>(&v))
        return b->bytes;
    return {};
}

namespace {
// Set by a connection when the statement failed only because another writer held the lock
// (SQLite busy, PostgreSQL serialization failure or deadlock): the transaction may be retried.
thread_local bool t_retryable = false;

// ---- SQLite

class SqliteConnection final : public SqlConnection {
public:
    explicit SqliteConnection(sqlite3* db) : m_db(db) {}
    // The cached statements go first: sqlite3_close_v2 keeps the database handle alive as long as
    // one of them is not finalized.
    ~SqliteConnection() override {
        for (auto& [sql, stmt] : m_statements)
            sqlite3_finalize(stmt);
        sqlite3_close_v2(m_db);
    }

    // Rows read before a failure stay in *rows, so the result counts only when this returns true.
    bool Run(std::string_view sql, const std::vector<SqlValue>& params, std::vector<SqlRow>* rows,
             std::string& error) override {
        sqlite3_stmt* stmt = Prepared(sql, error);
        if (!stmt)
            return false;
        // Runs on every way out. The statement stays in the cache and must be reset before it can
        // be bound again; left half-stepped, it could also go on holding its lock.
        struct Reset {
            sqlite3_stmt* s;
            ~Reset() {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } reset{stmt};
        for (size_t i = 0; i < params.size(); ++i) {
            // SQLite numbers parameters from 1, so params[0] goes to the first '?'.
            const int at = static_cast<int>(i) + 1;
            const SqlValue& p = params[i];
            int rc = SQLITE_OK;
            // SQLITE_TRANSIENT makes SQLite copy text and blobs, so the bindings do not depend on
            // how long params lives. An empty string binds as empty text, not as NULL, because its
            // data() is not null.
            if (std::holds_alternative<std::nullptr_t>(p))
                rc = sqlite3_bind_null(stmt, at);
            else if (const auto* n = std::get_if<int64_t>(&p))
                rc = sqlite3_bind_int64(stmt, at, *n);
            else if (const auto* d = std::get_if<double>(&p))
                rc = sqlite3_bind_double(stmt, at, *d);
            else if (const auto* s = std::get_if<std::string>(&p))
                rc = sqlite3_bind_text64(stmt, at, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            else if (const auto* b = std::get_if<SqlBytes>(&p))
                rc = sqlite3_bind_blob64(stmt, at, b->bytes.data(), b->bytes.size(), SQLITE_TRANSIENT);
            if (rc != SQLITE_OK) {
                error = std::string("sqlite: binding a parameter: ") + sqlite3_errmsg(m_db);
                return false;
            }
        }
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE)
                return true;
            if (rc != SQLITE_ROW) {
                // Only lock conflicts are marked for another try; a broken constraint would fail
                // the same way again.
                t_retryable = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
                error = std::string("sqlite: ") + sqlite3_errmsg(m_db);
                return false;
            }
            // Stepping goes on even when nobody wants the rows: the statement is complete only at
            // SQLITE_DONE.
            if (!rows)
                continue;
            SqlRow row;
            const int n = sqlite3_column_count(stmt);
            row.reserve(static_cast<size_t>(n));
            for (int c = 0; c < n; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    row.emplace_back(static_cast<int64_t>(sqlite3_column_int64(stmt, c)));
                    break;
                case SQLITE_FLOAT:
                    row.emplace_back(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_TEXT: {
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                    row.emplace_back(std::string(t, static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
                    break;
                }
                case SQLITE_BLOB: {
                    // SQLite returns a null pointer for a blob of length zero. That becomes empty
                    // SqlBytes, while a real NULL falls to the default case.
                    const auto* b = static_cast<const char*>(sqlite3_column_blob(stmt, c));
                    const auto size = static_cast<size_t>(sqlite3_column_bytes(stmt, c));
                    row.emplace_back(SqlBytes{b ? std::string(b, size) : std::string()});
                    break;
                }
                default:
                    row.emplace_back(nullptr);
                }
            }
            rows->push_back(std::move(row));
        }
    }

private:
    // Keeps one compiled statement per SQL text for the life of the connection. Nothing is
    // evicted, so values belong in params: texts with changing content would make the map grow
    // without end.
    sqlite3_stmt* Prepared(std::string_view sql, std::string& error) {
        const std::string key(sql);
        if (auto it = m_statements.find(key); it != m_statements.end())
            return it->second;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(m_db, key.c_str(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT,
                               &stmt, nullptr) != SQLITE_OK) {
            // Compiling reads the schema and can itself meet a lock. A failed compile is not
            // cached, so the next call tries again.
            t_retryable = sqlite3_errcode(m_db) == SQLITE_BUSY;
            error = std::string("sqlite: ") + sqlite3_errmsg(m_db);
            return nullptr;
        }
        m_statements.emplace(key, stmt);
        return stmt;
    }

    sqlite3* m_db;
    std::map<std::string, sqlite3_stmt*> m_statements;
};

// ---- PostgreSQL

// '?' placeholders become $1, $2 ... (the statements hold no '?' inside literals).
std::string Numbered(std::string_view sql) {
    // Numbers from left to right: "a = ? AND b = ?" becomes "a = $1 AND b = $2", so params[0] is
    // $1.
    std::string out;
    out.reserve(sql.size() + 16);
    int n = 0;
    for (char c : sql) {
        if (c == '?')
            out += "$" + std::to_string(++n);
        else
            out += c;
    }
    return out;
}

class PostgresConnection final : public SqlConnection {
public:
    explicit PostgresConnection(PGconn* conn) : m_conn(conn) {}
    ~PostgresConnection() override { PQfinish(m_conn); }

    bool Run(std::string_view sql, const std::vector<SqlValue>& params, std::vector<SqlRow>* rows,
             std::string& error) override {
        if (PQstatus(m_conn) != CONNECTION_OK)
            PQreset(m_conn);
        const std::string text = Numbered(sql);
        // libpq wants parallel arrays of pointers, lengths and formats. The strings in values own
        // the bytes, so they must stay put until PQexecParams returns.
        std::vector<std::string> values(params.size());
        std::vector<const char*> pointers(params.size(), nullptr);
        std::vector<int> lengths(params.size(), 0);
        std::vector<int> formats(params.size(), 0);
        for (size_t i = 0; i < params.size(); ++i) {
            const SqlValue& p = params[i];
            // The pointer stays null, which is how libpq is told SQL NULL.
            if (std::holds_alternative<std::nullptr_t>(p))
                continue;
            if (const auto* n = std::get_if<int64_t>(&p)) {
                values[i] = std::to_string(*n);
            } else if (const auto* d = std::get_if<double>(&p)) {
                // Room enough for the longest shortest-form double, such as
                // -2.2250738585072014e-308 with 24 characters.
                char buf[32];
                const auto r =
                    std::to_chars(buf, buf + sizeof buf, *d); // shortest text that reads back exactly
                values[i].assign(buf, r.ptr);
            } else if (const auto* s = std::get_if<std::string>(&p)) {
                values[i] = *s;
            } else if (const auto* b = std::get_if<SqlBytes>(&p)) {
                values[i] = b->bytes;
                formats[i] = 1; // binary: bytes as they are
            }
            pointers[i] = values[i].data();
            // libpq uses the length only for binary parameters; text ones end at the terminator
            // std::string keeps after its data.
            lengths[i] = static_cast<int>(values[i].size());
        }
        // Null parameter types let the server infer each one from the statement. The last 0 asks
        // for results as text, which the column conversion below relies on.
        PGresult* res = PQexecParams(m_conn, text.c_str(), static_cast<int>(params.size()), nullptr,
                                     pointers.data(), lengths.data(), formats.data(), 0);
        struct Clear {
            PGresult* r;
            ~Clear() { PQclear(r); }
        } clear{res};
        // Without a result object libpq could not get as far as an answer, and the message is then
        // on the connection.
        const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
            const std::string code = state ? state : "";
            // 40001 is a serialization failure and 40P01 a deadlock. Both abort the whole
            // transaction, so With has to start again from BEGIN.
            t_retryable = code == "40001" || code == "40P01";
            error = "postgresql: " + std::string(res ? PQresultErrorMessage(res) : PQerrorMessage(m_conn));
            while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
                error.pop_back();
            return false;
        }
        if (!rows || status != PGRES_TUPLES_OK)
            return true;
        const int nrows = PQntuples(res);
        const int ncols = PQnfields(res);
        for (int r = 0; r < nrows; ++r) {
            SqlRow row;
            row.reserve(static_cast<size_t>(ncols));
            for (int c = 0; c < ncols; ++c) {
                // Asked first, because PQgetvalue gives an empty string for NULL as well.
                if (PQgetisnull(res, r, c)) {
                    row.emplace_back(nullptr);
                    continue;
                }
                const char* v = PQgetvalue(res, r, c);
                const auto len = static_cast<size_t>(PQgetlength(res, r, c));
                switch (PQftype(res, c)) {
                case 20: // int8
                case 21: // int2
                case 23: // int4
                {
                    int64_t n = 0;
                    std::from_chars(v, v + len, n);
                    row.emplace_back(n);
                    break;
                }
                case 700:  // float4
                case 701:  // float8
                case 1700: // numeric
                    row.emplace_back(std::strtod(v, nullptr));
                    break;
                case 16: // bool
                    row.emplace_back(static_cast<int64_t>(v[0] == 't'));
                    break;
                case 17: { // bytea, text form
                    size_t out = 0;
                    // The decoded bytes are in memory libpq allocated, so they are copied out and
                    // then returned through PQfreemem.
                    unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &out);
                    row.emplace_back(
                        SqlBytes{raw ? std::string(reinterpret_cast<char*>(raw), out) : std::string()});
                    PQfreemem(raw);
                    break;
                }
                default:
                    row.emplace_back(std::string(v, len));
                }
            }
            rows->push_back(std::move(row));
        }
        return true;
    }

private:
    PGconn* m_conn;
};
} // namespace

struct SqlDatabase::Waiters {
    std::condition_variable freed;
};

SqlDatabase::SqlDatabase(SqlDialect dialect, std::vector<std::unique_ptr<SqlConnection>> pool)
    : m_dialect(dialect), m_free(std::move(pool)), m_waiters(std::make_unique<Waiters>()) {}

// Defined here, where Waiters is complete: unique_ptr needs the full type to delete it.
SqlDatabase::~SqlDatabase() = default;

std::unique_ptr<SqlDatabase> SqlDatabase::OpenSqlite(const std::string& file, int connections,
                                                     std::string& error) {
    std::vector<std::unique_ptr<SqlConnection>> pool;
    // At least one connection is opened whatever the caller asks for, since With would wait
    // forever on an empty pool. One failure drops the pool and closes those already open.
    for (int i = 0; i < std::max(1, connections); ++i) {
        sqlite3* db = nullptr;
        // NOMUTEX leaves out SQLite's own locking per connection. That works because With lends a
        // connection to one thread at a time.
        if (sqlite3_open_v2(file.c_str(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // SQLite usually gives a handle even when opening fails: it carries the message and
            // must still be closed.
            error = file + ": " + (db ? sqlite3_errmsg(db) : "cannot be opened");
            sqlite3_close_v2(db);
            return nullptr;
        }
        // In milliseconds: a statement waits up to 10 seconds for a lock before it reports
        // SQLITE_BUSY.
        sqlite3_busy_timeout(db, 10000);
        auto conn = std::make_unique<SqliteConnection>(db);
        // WAL: readers never wait for the writer. FULL: a commit is on the disk when it returns,
        // so an acknowledged run survives a crash of the process or of the machine.
        for (const char* pragma :
             {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"}) {
            // foreign_keys and synchronous are settings of the connection, not of the file, so
            // each member of the pool needs them.
            std::vector<SqlRow> ignored;
            if (!conn->Run(pragma, {}, &ignored, error)) {
                error = file + ": " + error;
                return nullptr;
            }
        }
        pool.push_back(std::move(conn));
    }
    return std::unique_ptr<SqlDatabase>(new SqlDatabase(SqlDialect::Sqlite, std::move(pool)));
}

std::unique_ptr<SqlDatabase> SqlDatabase::OpenPostgres(const std::string& url, int connections,
                                                       std::string& error) {
    std::vector<std::unique_ptr<SqlConnection>> pool;
    for (int i = 0; i < std::max(1, connections); ++i) {
        PGconn* conn = PQconnectdb(url.c_str());
        // A failed connect still gives an object as a rule. It holds the message, so PQfinish
        // comes only after that is copied.
        if (!conn || PQstatus(conn) != CONNECTION_OK) {
            error = std::string("postgresql: ") + (conn ? PQerrorMessage(conn) : "out of memory");
            while (!error.empty() && error.back() == '\n')
                error.pop_back();
            PQfinish(conn);
            return nullptr;
        }
        auto c = std::make_unique<PostgresConnection>(conn);
        // Notices (a table that already exists ...) would go to stderr otherwise.
        PQsetNoticeProcessor(
            conn, [](void*, const char*) {}, nullptr);
        pool.push_back(std::move(c));
    }
    return std::unique_ptr<SqlDatabase>(new SqlDatabase(SqlDialect::Postgres, std::move(pool)));
}

bool SqlDatabase::With(bool transaction, const std::function<bool(SqlConnection&, std::string&)>& work,
                       std::string& error) {
    // Declared before giveBack, so it still exists when giveBack's destructor moves it into the
    // pool.
    std::unique_ptr<SqlConnection> conn;
    {
        // Held only while taking a connection, not while work runs. work must not call With
        // itself: on a pool of one it would wait for its own connection.
        std::unique_lock lock(m_mutex);
        m_waiters->freed.wait(lock, [&] { return !m_free.empty(); });
        conn = std::move(m_free.back());
        m_free.pop_back();
    }
    struct GiveBack {
        SqlDatabase& db;
        std::unique_ptr<SqlConnection>& c;
        ~GiveBack() {
            {
                const std::lock_guard lock(db.m_mutex);
                db.m_free.push_back(std::move(c));
            }
            db.m_waiters->freed.notify_one();
        }
    } giveBack{*this, conn};

    // No retry here: each statement commits by itself, and a second pass could repeat those that
    // already took effect.
    if (!transaction) {
        t_retryable = false;
        return work(*conn, error);
    }
    // BEGIN IMMEDIATE takes SQLite's write lock before work reads anything, so the transaction
    // cannot start as a reader and then fail when it wants to write.
    const char* begin = m_dialect == SqlDialect::Sqlite ? "BEGIN IMMEDIATE" : "BEGIN";
    // Up to six tries, attempts 0 to 5. work may therefore run several times and must be able to
    // start over, overwriting what an earlier pass left in captured variables.
    for (int attempt = 0;; ++attempt) {
        t_retryable = false;
        std::string ignored;
        bool ok = conn->Run(begin, {}, nullptr, error) && work(*conn, error) &&
                  conn->Run("COMMIT", {}, nullptr, error);
        if (ok)
            return true;
        // Read before ROLLBACK, which also goes through Run and could set the flag itself.
        const bool retry = t_retryable && attempt < 5;
        // Its own error is dropped so that the caller sees the first cause. After a failed BEGIN
        // there is nothing to roll back, and it merely fails too.
        conn->Run("ROLLBACK", {}, nullptr, ignored);
        if (!retry)
            return false;
        // The pause doubles each time: 5, 10, 20, 40 and 80 ms, 155 ms in all. The connection is
        // kept meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 << attempt));
    }
}
