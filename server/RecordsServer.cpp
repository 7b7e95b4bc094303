/*
 * Serves the records over HTTP and drives submitted runs again to decide their verdicts. Start
 * launches up to two threads, as the options ask: one listens and has a pool call the handlers set
 * in Routes, the other runs VerifyLoop. They meet in the store, where a posted run is added as
 * pending and VerifyOne claims it, and in m_woken under m_wakeMutex, which cuts the loop's sleep
 * short. Stop wakes, ends and joins both.
 */
#include "server/RecordsServer.h"

#include "platform/services/Digest.h"
#include "platform/core/PlayerName.h"
#include "race/RunInputs.h"
#include "server/RecordsPage.h"
#include "server/Requests.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <ctime>
#include <iostream>

namespace {
using nlohmann::json;

// Wall-clock time, so the values can be compared between server processes that share a database.
int64_t Now() {
    return static_cast<int64_t>(std::time(nullptr));
}

// Counts only the calling thread's work, not its waiting or other threads. It has meaning as the
// difference of two calls on the same thread.
double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The pool's handlers and the verifying thread all log; the mutex keeps their lines whole.
void Log(const std::string& line) {
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    std::cerr << "ghostridge-server: " << line << "\n";
}

std::string Dump(const json& j) {
    // Names are cleaned UTF-8, but an answer must never throw on a stray byte.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

void Answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(Dump(body), "application/json");
}

// Returns nothing, as Answer does, so a handler can write the error and leave in one return
// statement.
void Error(httplib::Response& res, int status, const std::string& message) {
    Answer(res, status, json{{"error", message}});
}

json LevelJson(const LevelEntry& e) {
    return json{{"rank", e.rank}, {"name", e.name}, {"time", e.time},
                {"car", e.car},   {"run", e.run},   {"player", e.player}};
}

json BoardJson(const BoardEntry& e) {
    return json{{"rank", e.rank}, {"name", e.name}, {"score", e.score}, {"player", e.player}};
}

// The name as the game cleans it; a name with nothing left is "Player".
std::string CleanedName(const std::string& name) {
    std::string clean = PlayerName::Clean(name);
    return clean.empty() ? "Player" : clean;
}
} // namespace

// RateLimiter takes a rate per minute and a burst, hence the hourly limits over 60. With
// runsPerHour at 60 a player gets 1 a minute and a burst of 10, an address 5 a minute and a burst
// of 50. A limit of 0 gives a rate of 0, which RateLimiter takes as no limit. RecordStore is
// abstract and held by reference, so the store must outlive this server.
RecordsServer::RecordsServer(RecordStore& store, const RunVerifier& verifier, ServerOptions options)
    : m_store(store), m_verifier(verifier), m_options(options),
      m_reads(options.limits.readsPerMinute, std::max(20.0, options.limits.readsPerMinute / 5)),
      m_signups(options.limits.playersPerHour / 60, std::max(3.0, options.limits.playersPerHour / 3)),
      m_runsByPlayer(options.limits.runsPerHour / 60, std::max(5.0, options.limits.runsPerHour / 6)),
      m_runsByAddress(options.limits.runsPerHour * 5 / 60,
                      std::max(25.0, options.limits.runsPerHour * 5 / 6)),
      m_renames(options.limits.renamesPerHour / 60, std::max(3.0, options.limits.renamesPerHour / 6)) {}

RecordsServer::~RecordsServer() {
    Stop();
}

// On failure error says why and no thread has been started, since both start only after the port
// is bound.
bool RecordsServer::Start(std::string& error) {
    if (m_options.serve) {
        m_http = std::make_unique<httplib::Server>();
        // A worker stays with its connection while that is kept alive, so a single thread could be
        // held up by one client.
        const int threads = std::max(2, m_options.threads);
        m_http->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
        m_http->set_payload_max_length(Requests::kMaxBodyBytes);
        // In seconds. These bound how long a slow or idle client can occupy a worker.
        m_http->set_read_timeout(10);
        m_http->set_write_timeout(10);
        m_http->set_keep_alive_timeout(2);
        // A connection serves many requests: reconnecting after a few (the library's default is
        // five) floods its short accept queue under load and a dropped connect waits a second.
        m_http->set_keep_alive_max_count(1000);
        // Small answers go out at once rather than waiting on the client's delayed ACK (40 ms).
        m_http->set_tcp_nodelay(true);
        // no-store makes clients ask again, as boards change with each verified run; nosniff holds
        // browsers to the declared content type.
        m_http->set_default_headers({{"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "no-store"}});
        // The handlers must be in place before the listening thread starts.
        Routes();
        // Port 0 lets the system pick a free port, which m_port then holds. Binding happens on
        // this thread so that a failure can be returned from Start.
        if (m_options.port == 0) {
            m_port = m_http->bind_to_any_port(m_options.host);
            if (m_port <= 0) {
                error = "cannot listen on " + m_options.host;
                return false;
            }
        } else if (!m_http->bind_to_port(m_options.host, m_options.port)) {
            error = "cannot listen on " + m_options.host + ":" + std::to_string(m_options.port);
            return false;
        } else {
            m_port = m_options.port;
        }
        m_httpThread = std::thread([this] { m_http->listen_after_bind(); });
        // A stop before the accept loop runs would find nothing to stop and the loop would then
        // wait for ever: started means accepting.
        for (int i = 0; i < 5000 && !m_http->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Independent of serve, so one process can answer requests while another on the same database
    // verifies.
    if (m_options.verify)
        m_verifyThread = std::thread([this] { VerifyLoop(); });
    return true;
}

// Can be called twice, as the destructor does after an explicit Stop: the joinable tests skip
// threads already joined. A verification under way runs to its end before the join returns.
void RecordsServer::Stop() {
    m_stopping = true;
    {
        // Without the lock, the flag could be set between the loop's test of m_woken and its
        // sleep, and the notification would be lost. m_stopping is set before, so the woken loop
        // sees it.
        const std::lock_guard lock(m_wakeMutex);
        m_woken = true;
    }
    m_wake.notify_all();
    if (m_http)
        m_http->stop();
    if (m_httpThread.joinable())
        m_httpThread.join();
    if (m_verifyThread.joinable())
        m_verifyThread.join();
}

RecordsServer::VerifierStats RecordsServer::verifierStats() const {
    // A copy made under the lock, so the number of runs and their CPU time belong together.
    const std::lock_guard lock(m_statsMutex);
    return m_stats;
}

void RecordsServer::VerifyLoop() {
    // As long as VerifyOne finishes runs, the loop takes the next without sleeping; a stop is
    // noticed between two runs.
    while (!m_stopping) {
        if (VerifyOne())
            continue;
        // Nothing pending: sleep until a submission arrives here, or a second has passed (a
        // run submitted to another server process on the same database).
        std::unique_lock lock(m_wakeMutex);
        // The flag remembers a submission that came while VerifyOne was busy: the wait then
        // returns at once instead of missing that notification.
        m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_woken; });
        m_woken = false;
    }
}

// True only when a run was claimed and its verdict stored. Any failure returns false and sends the
// loop to its sleep, so a store in trouble is not called in a tight loop.
bool RecordsServer::VerifyOne() {
    std::string error;
    const int64_t now = Now();
    // A claim older than ten minutes belongs to a verifier that died.
    std::optional<PendingRun> claimed = m_store.ClaimRun(now, now - 600, error);
    if (!claimed) {
        if (!error.empty())
            Log("claiming a run: " + error);
        return false;
    }
    const double cpu0 = ThreadCpuSeconds();
    const Verdict verdict = m_verifier.Verify(claimed->run);
    const double cpu = ThreadCpuSeconds() - cpu0;
    {
        // Held only for the two additions, not during the verification, so a status request never
        // waits for a run to be driven.
        const std::lock_guard lock(m_statsMutex);
        ++m_stats.runs;
        m_stats.cpuSeconds += cpu;
    }
    // The clock is read again because verifying takes time. If storing fails, the run is left
    // claimed and can be claimed again once that claim is over 600 seconds old.
    if (!m_store.FinishRun(claimed->id, verdict, Now(), error)) {
        Log("run " + std::to_string(claimed->id) + ": the verdict could not be stored: " + error);
        return false;
    }
    if (!m_options.quiet)
        Log("run " + std::to_string(claimed->id) + " on " + claimed->run.level + ": " +
            (verdict.verified ? "verified, " + std::to_string(verdict.time) + " s"
                              : "rejected: " + verdict.reason));
    return true;
}

// The handlers run long after this method has returned, so they capture this and the helper
// lambdas by value; a reference to a local here would dangle.
void RecordsServer::Routes() {
    httplib::Server& http = *m_http;
    using httplib::Request;
    using httplib::Response;

    // Every request first spends from its address's bucket of reads.
    http.set_pre_routing_handler([this](const Request& req, Response& res) {
        double retry = 0;
        if (!m_reads.Allow(req.remote_addr, &retry)) {
            // Rounded up: a wait of 0.3 seconds is sent as 1, where rounding down would invite the
            // client back at once.
            res.set_header("Retry-After", std::to_string(static_cast<int>(std::ceil(retry))));
            Error(res, 429, "too many requests from this address; try again later");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Unhandled lets the request go on to its route; Handled above ends it with the 429.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // The client gets a fixed sentence and nothing of the exception itself.
    http.set_exception_handler([](const Request&, Response& res, std::exception_ptr) {
        Error(res, 500, "the server could not answer this request");
    });
    // httplib calls this for every error status, including those the handlers set themselves. The
    // test for an empty body keeps their own messages from being replaced.
    http.set_error_handler([](const Request&, Response& res) {
        if (res.body.empty())
            Error(res, res.status,
                  res.status == 413   ? "the body is too large"
                  : res.status == 404 ? "no such resource"
                                      : "the request could not be answered");
    });

    // Who is asking: the player behind the bearer token, compared in constant time; null with
    // a 401 already written when there is none.
    auto authenticate = [this](const Request& req, Response& res) -> std::optional<PlayerRow> {
        const std::optional<Requests::Credentials> c =
            Requests::ParseBearer(req.get_header_value("Authorization"));
        if (!c) {
            Error(res, 401, "expected Authorization: Bearer <token>");
            return std::nullopt;
        }
        // The store holds only the hash of the secret, so the secret that was sent is hashed
        // before comparing.
        const Digest::Hash32 hash = Digest::Hash(c->secret);
        std::optional<PlayerRow> p = m_store.FindPlayer(c->player);
        // An unknown player costs the same comparison as a known one.
        const Digest::Hash32 stored = p ? p->tokenHash : Digest::Hash32{};
        // Same stands first so that it runs for an unknown player too; the other order would skip
        // it. Both failures give the same answer.
        if (!Digest::Same(hash, stored) || !p) {
            Error(res, 401, "the token is not valid");
            return std::nullopt;
        }
        return p;
    };
    // True means stop: the 429 is already written. False means a token of that key has been spent.
    auto limited = [](RateLimiter& limiter, const std::string& key, Response& res, const char* what) {
        double retry = 0;
        if (limiter.Allow(key, &retry))
            return false;
        res.set_header("Retry-After", std::to_string(static_cast<int>(std::ceil(retry))));
        Error(res, 429, std::string("too many ") + what + "; try again later");
        return true;
    };

    http.Post("/v1/players", [this, limited](const Request& req, Response& res) {
        // Counted by address, since a new player has no id yet. The token is spent before the body
        // is decoded, so a malformed request counts as well.
        if (limited(m_signups, req.remote_addr, res, "new players from this address"))
            return;
        std::string error;
        const std::optional<Requests::NameBody> body = Requests::DecodeName(req.body, false, error);
        if (!body)
            return Error(res, 400, error);
        PlayerRow p;
        p.name = CleanedName(body->name);
        // The secret itself leaves only in the answer below; as the store gets just its hash, it
        // cannot be handed out a second time.
        const std::string secret = Digest::RandomBase64Url(32);
        p.tokenHash = Digest::Hash(secret);
        // Each attempt draws a new id, so a clash with an existing player is settled by the next
        // one. Name and secret stay the same.
        for (int attempt = 0; attempt < 3; ++attempt) {
            p.id = Digest::RandomHex(8);
            if (m_store.CreatePlayer(p, Now(), error))
                return Answer(res, 201,
                              json{{"player", p.id}, {"name", p.name}, {"token", p.id + "." + secret}});
        }
        Log("a new player could not be stored: " + error);
        Error(res, 503, "the player could not be stored; try again later");
    });

    http.Get("/v1/players/me", [authenticate](const Request& req, Response& res) {
        if (const auto p = authenticate(req, res))
            Answer(res, 200, json{{"player", p->id}, {"name", p->name}});
    });

    http.Put("/v1/players/me", [this, authenticate, limited](const Request& req, Response& res) {
        const auto p = authenticate(req, res);
        // The order matters: a request without a valid token ends at the first test, and p is read
        // only when it is set.
        if (!p || limited(m_renames, p->id, res, "renames"))
            return;
        std::string error;
        const std::optional<Requests::NameBody> body = Requests::DecodeName(req.body, true, error);
        if (!body)
            return Error(res, 400, error);
        const std::string name = CleanedName(body->name);
        if (!m_store.RenamePlayer(p->id, name, error)) {
            Log("renaming " + p->id + ": " + error);
            return Error(res, 503, "the name could not be stored; try again later");
        }
        Answer(res, 200, json{{"player", p->id}, {"name", name}});
    });

    http.Post("/v1/runs", [this, authenticate, limited](const Request& req, Response& res) {
        const auto p = authenticate(req, res);
        // A run refused by the player's bucket spends nothing from the address's, so one eager
        // player does not use up the share of others behind the same address.
        if (!p || limited(m_runsByPlayer, p->id, res, "runs from this player") ||
            limited(m_runsByAddress, req.remote_addr, res, "runs from this address"))
            return;
        std::string error;
        // The longest run allowed depends on the level, which is known only once the body is being
        // decoded, so the decoder gets a function to ask the verifier.
        std::optional<Requests::Submission> s = Requests::DecodeSubmission(
            req.body, [this](const Requests::LevelId& l) { return m_verifier.MaxSteps(l.chapter, l.level); },
            error);
        if (!s)
            return Error(res, 400, error);
        // These three come from the token, the connection and the server's clock, and replace
        // whatever the decoded run held.
        s->run.player = p->id;
        s->run.address = req.remote_addr;
        s->run.submitted = Now();
        const std::optional<int64_t> id = m_store.AddRun(s->run, error);
        if (!id) {
            Log("a run could not be stored: " + error);
            return Error(res, 503, "the run could not be stored; try again later");
        }
        {
            // Set only after AddRun has succeeded, so the woken loop finds the run. If this
            // process does not verify, another one on the same database finds it when it next
            // looks.
            const std::lock_guard lock(m_wakeMutex);
            m_woken = true;
        }
        m_wake.notify_one();
        // Accepted once it is durable; the verdict comes later (GET /v1/runs/{id}).
        Answer(res, 202, json{{"run", *id}, {"status", "pending"}});
    });

    http.Get(R"(/v1/runs/([^/]+))", [this](const Request& req, Response& res) {
        const std::optional<int64_t> id = Requests::ParseRunId(req.matches[1].str());
        // An id that does not parse is answered like one that does not exist.
        const std::optional<RunInfo> r = id ? m_store.GetRun(*id) : std::nullopt;
        if (!r)
            return Error(res, 404, "no such run");
        json j{{"run", r->id},
               {"player", r->player},
               {"name", r->name},
               {"level", r->level},
               {"car", r->car},
               {"physics", r->physics},
               {"status", RunStatusName(r->status)},
               {"claimedTime", r->claimedTime},
               {"submitted", r->submitted}};
        // The verified figures appear only with that status, and the reason only with a rejection,
        // so a client reads status first.
        if (r->status == RunStatus::Verified) {
            j["time"] = r->time;
            j["stars"] = r->stars;
            j["medal"] = r->medal;
        }
        if (r->status == RunStatus::Rejected)
            j["reason"] = r->reason;
        Answer(res, 200, j);
    });

    // The pattern takes a single path segment and must match the whole path, so this route and the
    // one before never compete.
    http.Get(R"(/v1/runs/([^/]+)/replay)", [this](const Request& req, Response& res) {
        const std::optional<int64_t> id = Requests::ParseRunId(req.matches[1].str());
        const std::optional<std::string> replay = id ? m_store.GetReplay(*id) : std::nullopt;
        if (!replay)
            return Error(res, 404, "no verified run with that id");
        res.set_content(*replay, "application/octet-stream");
    });

    http.Get("/v1/levels", [this](const Request&, Response& res) {
        // Keyed by level to join the records with the verifier's list below.
        std::map<std::string, LevelEntry> records;
        for (LevelEntry& e : m_store.LevelRecords(kPhysicsVersion))
            records[e.level] = std::move(e);
        json levels = json::array();
        // The verifier's list decides what is shown: a level nobody has finished gets a null
        // record, and a record on a level it does not know is left out.
        for (const auto& [level, facts] : m_verifier.levels()) {
            const auto it = records.find(level);
            levels.push_back(
                json{{"level", level}, {"record", it == records.end() ? json() : LevelJson(it->second)}});
        }
        Answer(res, 200, json{{"physics", kPhysicsVersion}, {"levels", levels}});
    });

    // The player's own row, asked for with ?player=ID, rides along with a board.
    auto playerParam = [](const Request& req, Response& res, std::string& player) {
        // Leaving the parameter out is fine: player stays empty, and the handlers then add no
        // "you" to the answer.
        if (!req.has_param("player"))
            return true;
        player = req.get_param_value("player");
        if (Requests::IsPlayerId(player))
            return true;
        Error(res, 400, "player: expected a player id (16 hex digits)");
        return false;
    };
    // Like playerParam, returns false with the 400 already written. ParseLimit is also told
    // whether the parameter was there, so a missing limit can be told from an empty one.
    auto limitParam = [](const Request& req, Response& res, int& limit) {
        const std::optional<int> l =
            Requests::ParseLimit(req.get_param_value("limit"), req.has_param("limit"));
        if (l) {
            limit = *l;
            return true;
        }
        Error(res, 400, "limit: expected a whole number from 1 to " + std::to_string(Requests::kMaxLimit));
        return false;
    };

    http.Get(R"(/v1/levels/([^/]+)/records)",
             [this, playerParam, limitParam](const Request& req, Response& res) {
                 const std::optional<Requests::LevelId> level = Requests::ParseLevel(req.matches[1].str());
                 // An unreadable level and one the verifier does not have get the same 404; the
                 // parsed form, not the raw path, is used from here on.
                 if (!level || !m_verifier.Level(level->Text()))
                     return Error(res, 404, "no such level");
                 int limit = 0;
                 std::string player;
                 if (!limitParam(req, res, limit) || !playerParam(req, res, player))
                     return;
                 json records = json::array();
                 for (const LevelEntry& e : m_store.TopOfLevel(level->Text(), kPhysicsVersion, limit))
                     records.push_back(LevelJson(e));
                 json j{{"level", level->Text()}, {"physics", kPhysicsVersion}, {"records", records}};
                 if (!player.empty()) {
                     // Asked for separately, so a player ranked below the limit still gets a row.
                     // Null means no verified run there.
                     const auto you = m_store.PlayerOnLevel(level->Text(), kPhysicsVersion, player);
                     j["you"] = you ? LevelJson(*you) : json();
                 }
                 Answer(res, 200, j);
             });

    http.Get(R"(/v1/levels/([^/]+)/players/([^/]+))", [this](const Request& req, Response& res) {
        const std::optional<Requests::LevelId> level = Requests::ParseLevel(req.matches[1].str());
        const std::string player = req.matches[2].str();
        // The tests run from left to right, so level is read only once it is known to be set.
        if (!level || !m_verifier.Level(level->Text()) || !Requests::IsPlayerId(player))
            return Error(res, 404, "no such level or player");
        const auto you = m_store.PlayerOnLevel(level->Text(), kPhysicsVersion, player);
        if (!you)
            return Error(res, 404, "no verified run of that player on " + level->Text());
        Answer(res, 200, LevelJson(*you));
    });

    http.Get(R"(/v1/boards/([^/]+))", [this, playerParam, limitParam](const Request& req, Response& res) {
        const std::optional<Board> board = BoardFromName(req.matches[1].str());
        if (!board)
            return Error(res, 404, "no such board (levels, stars, medals)");
        // The 0 never reaches the store: limitParam either sets a value or ends the request.
        int limit = 0;
        std::string player;
        if (!limitParam(req, res, limit) || !playerParam(req, res, player))
            return;
        json entries = json::array();
        for (const BoardEntry& e : m_store.TopOfBoard(*board, kPhysicsVersion, limit))
            entries.push_back(BoardJson(e));
        json j{{"board", BoardName(*board)}, {"physics", kPhysicsVersion}, {"entries", entries}};
        if (!player.empty()) {
            // As on a level's board, the player's row comes whatever the limit, and is null for
            // one without a score.
            const auto you = m_store.PlayerOnBoard(*board, kPhysicsVersion, player);
            j["you"] = you ? BoardJson(*you) : json();
        }
        Answer(res, 200, j);
    });

    http.Get(R"(/v1/boards/([^/]+)/players/([^/]+))", [this](const Request& req, Response& res) {
        const std::optional<Board> board = BoardFromName(req.matches[1].str());
        const std::string player = req.matches[2].str();
        if (!board || !Requests::IsPlayerId(player))
            return Error(res, 404, "no such board or player");
        const auto you = m_store.PlayerOnBoard(*board, kPhysicsVersion, player);
        if (!you)
            return Error(res, 404, "that player has no score on " + std::string(BoardName(*board)));
        Answer(res, 200, BoardJson(*you));
    });

    http.Get("/v1/status", [this](const Request&, Response& res) {
        // The four counts come in the order of RunStatus, which the indices below depend on.
        const std::array<int64_t, 4> runs = m_store.CountRuns();
        // These figures cover only the runs this server object has verified, while the counts
        // above come from the store and include the work of other processes.
        const VerifierStats v = verifierStats();
        Answer(res, 200,
               json{{"physics", kPhysicsVersion},
                    {"runs",
                     {{"pending", runs[0]},
                      {"verifying", runs[1]},
                      {"verified", runs[2]},
                      {"rejected", runs[3]}}},
                    {"verifier", {{"runs", v.runs}, {"cpuSeconds", v.cpuSeconds}}}});
    });

    http.Get("/", [this](const Request&, Response& res) {
        // Allows inline styles and nothing else, which fits a page with its own style element. A
        // script or an image added to the page would be blocked until this header changes.
        res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
        res.set_content(RecordsPage::Render(m_store, m_verifier, kPhysicsVersion),
                        "text/html; charset=utf-8");
    });
}
