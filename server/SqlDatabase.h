#pragma once
// A database the record store speaks SQL to: a small pool of connections to SQLite (a file,
// the embedded default) or to PostgreSQL. Statements are written once with '?' for each
// parameter and always run with bound parameters: no value is ever spliced into SQL text.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct SqlBytes {
    std::string bytes;
};
using SqlValue = std::variant<std::nullptr_t, int64_t, double, std::string, SqlBytes>;
using SqlRow = std::vector<SqlValue>;

int64_t SqlInt(const SqlValue& v);
double SqlReal(const SqlValue& v);
std::string SqlText(const SqlValue& v); // text or bytes

enum class SqlDialect { Sqlite, Postgres };

class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    // One statement with its parameters; the result rows, if any, go to *rows.
    virtual bool Run(std::string_view sql, const std::vector<SqlValue>& params, std::vector<SqlRow>* rows,
                     std::string& error) = 0;
};

class SqlDatabase {
public:
    // SQLite in a file (created when missing), in WAL mode with full syncs at each commit.
    static std::unique_ptr<SqlDatabase> OpenSqlite(const std::string& file, int connections,
                                                   std::string& error);
    // PostgreSQL from a libpq connection string or URL (postgresql://user@host:port/db ...).
    static std::unique_ptr<SqlDatabase> OpenPostgres(const std::string& url, int connections,
                                                     std::string& error);

    ~SqlDatabase();
    SqlDialect dialect() const { return m_dialect; }

    // Runs `work` on one connection of the pool (waiting for a free one). With `transaction`,
    // inside BEGIN ... COMMIT (SQLite: BEGIN IMMEDIATE, one writer at a time), rolled back
    // when work returns false or a statement fails. A transaction that failed because another
    // writer held the database is tried again a few times.
    bool With(bool transaction, const std::function<bool(SqlConnection&, std::string&)>& work,
              std::string& error);

private:
    SqlDatabase(SqlDialect dialect, std::vector<std::unique_ptr<SqlConnection>> pool);

    SqlDialect m_dialect;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<SqlConnection>> m_free;
    struct Waiters;
    std::unique_ptr<Waiters> m_waiters;
};
