// ghostridge-server: the records server. See docs/server.md.

#include "platform/core/Debug.h"
#include "server/RecordsServer.h"
#include "server/RunVerifier.h"
#include "server/SqlRecordStore.h"

#include <charconv>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {
// The text prints as it stands here, so the defaults and ranges in it must be kept in step with
// the parsing in main, for example the 2 to 1024 check on --threads, by hand.
const char* const kUsage = R"(ghostridge-server [options]
  --data DIR           keep the records in DIR/records.sqlite (SQLite, the default back-end)
  --database URL       keep them in PostgreSQL instead (postgresql://user@host:port/db, or any
                       libpq connection string)
  --listen HOST:PORT   where to answer (default 127.0.0.1:8620; port 0 takes a free one)
  --threads N          HTTP worker threads, one per open connection (default 32)
  --no-verify          answer requests only: other processes on the same database verify runs
  --verify-only        verify submitted runs only: answer no requests
  --no-limits          no rate limits (load tests on one machine)
  --quiet              no log line per verified run
  --help               show this text
Prints "ghostridge-server: listening on http://HOST:PORT" once it answers; stops on SIGINT or
SIGTERM after the run being verified.
)";

// Accepts a whole string or nothing: from_chars skips no leading spaces and takes no plus sign,
// and the end check rejects "80x". A number past int's range fails through ec. On failure v may
// already be changed, as "80x" leaves 80 in it, so callers must test the result first.
bool ToInt(const std::string& s, int& v) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

// Only prints and hands back 2, the exit code for a bad command line; main must return it to stop.
int Fail(const std::string& message) {
    std::cerr << "ghostridge-server: " << message << " (try --help)\n";
    return 2;
}
} // namespace

// Exits with 0 after --help or a requested stop, 1 when a start-up step fails and 2 for bad
// options. Options are checked in full before anything is loaded or opened.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string dataDir, database;
    ServerOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the following argument and advances i, so the loop does not read it again as an
        // option. When the option comes last, it returns false and leaves out untouched.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--data") {
            if (!value(dataDir) || dataDir.empty())
                return Fail("--data needs a folder");
        } else if (a == "--database") {
            if (!value(database) || database.empty())
                return Fail("--database needs a PostgreSQL URL");
        } else if (a == "--listen") {
            // The last colon splits the text, so a host may hold colons itself: "::1:8620" gives
            // host "::1" and port 8620. A missing value becomes npos and fails in the same test as
            // a missing colon.
            const size_t colon = value(v) ? v.rfind(':') : std::string::npos;
            int port = -1;
            if (colon == std::string::npos || colon == 0 || !ToInt(v.substr(colon + 1), port) || port < 0 ||
                port > 65535)
                return Fail("--listen needs HOST:PORT");
            options.host = v.substr(0, colon);
            options.port = port;
        } else if (a == "--threads") {
            if (!value(v) || !ToInt(v, options.threads) || options.threads < 2 || options.threads > 1024)
                return Fail("--threads needs a number from 2 to 1024");
        } else if (a == "--no-verify") {
            options.verify = false;
        } else if (a == "--verify-only") {
            options.serve = false;
        } else if (a == "--no-limits") {
            options.limits = ServerLimits::None();
        } else if (a == "--quiet") {
            options.quiet = true;
        } else {
            return Fail("unknown option '" + a + "'");
        }
    }
    // The two are equal when both are absent or both are given, so exactly one passes. Empty
    // values were refused in the loop, which lets empty stand for "not given".
    if (dataDir.empty() == database.empty())
        return Fail("give either --data DIR (SQLite) or --database URL (PostgreSQL)");
    if (!options.serve && !options.verify)
        return Fail("--no-verify and --verify-only leave nothing to do");

    // Stop on SIGINT and SIGTERM, taken by this thread alone: every thread started below
    // inherits the blocked set.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // sigwait at the end needs these signals blocked; left unblocked, their default action would
    // end the process without reaching Stop.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed would otherwise kill the process; with SIGPIPE
    // ignored, the write returns an error instead.
    std::signal(SIGPIPE, SIG_IGN);

    // The game's log would print every race the verifier drives.
    Debug::SetEchoToStderr(false);
    RunVerifier verifier;
    std::string error;
    // Loaded before the database is touched, so a failure here leaves no new data folder behind.
    if (!verifier.Load(error)) {
        std::cerr << "ghostridge-server: " << error << "\n";
        return 1;
    }

    // Connections follow the thread count up to 16: 4 threads give 4 connections, 32 give 16.
    const int connections = std::clamp(options.threads, 2, 16);
    std::unique_ptr<SqlDatabase> db;
    if (!dataDir.empty()) {
        std::error_code ec;
        // Passing ec keeps this call from throwing. It is not read, so a folder that could not be
        // made is left for the open below to run into.
        std::filesystem::create_directories(dataDir, ec);
        db = SqlDatabase::OpenSqlite((std::filesystem::path(dataDir) / "records.sqlite").string(),
                                     connections, error);
    } else {
        db = SqlDatabase::OpenPostgres(database, connections, error);
    }
    // A null db skips Open and leaves error as the failed open set it, so the one check below
    // covers both steps.
    std::unique_ptr<SqlRecordStore> store = db ? SqlRecordStore::Open(std::move(db), error) : nullptr;
    if (!store) {
        std::cerr << "ghostridge-server: " << error << "\n";
        return 1;
    }

    // The server is given the store and the verifier by reference, so both are declared before it
    // and destroyed after it.
    RecordsServer server(*store, verifier, options);
    if (!server.Start(error)) {
        std::cerr << "ghostridge-server: " << error << "\n";
        return 1;
    }
    // The port comes from the server, not the options, because port 0 is replaced by a free one.
    // endl flushes, so a program reading this through a pipe sees the line at once.
    if (options.serve)
        std::cout << "ghostridge-server: listening on http://" << options.host << ":" << server.port()
                  << std::endl;
    else
        std::cout << "ghostridge-server: verifying runs" << std::endl;
    int signal = 0;
    // The main thread sleeps here until a stop signal arrives. Stop then runs as ordinary code
    // rather than inside a signal handler, where few calls are allowed.
    sigwait(&stopSignals, &signal);
    std::cerr << "ghostridge-server: stopping\n";
    server.Stop();
    return 0;
}
