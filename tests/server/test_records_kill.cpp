// The server program killed (SIGKILL, no warning) at random moments while clients submit runs,
// well over a hundred times: every run the server acknowledged is there afterwards, whole,
// and the database is intact. (A hundred starts of the program take a few seconds: the kills
// are the point; a sanitizer build takes some fifteen seconds, mostly its hundred starts.)

#include "ServerFixture.h"

#include <httplib.h>
#include <sqlite3.h>

#include <mutex>
#include <random>

namespace {
using nlohmann::json;

struct Acked {
    int64_t run;
    std::string player;
};
} // namespace

TEST(RecordsKillTest, EveryAcknowledgedRunSurvivesAHundredKills) {
    // Small runs, so that even a sanitizer build gets many in before each kill; the verifier
    // turns them down (their map is not the game's), which is a write to the same tables too.
    const json run = {{"level", "1-1"},
                      {"car", 6},
                      {"physics", 1},
                      {"game", "0.1"},
                      {"map", std::string(64, 'a')},
                      {"carTemplate", std::string(64, 'b')},
                      {"time", 1.5},
                      {"stars", 0},
                      {"steps", 90},
                      {"inputs", json::array({json::array({90, 1, 0, 0})})},
                      {"replay", "AgMAAAAFQ2FySUQEBgAAAA=="}};
    const std::string body = run.dump();
    ScratchDatabase db(Backend::Sqlite);
    std::vector<std::string> args = db.ServerArgs();
    args.push_back("--quiet");
    args.push_back("--no-limits");

    constexpr int kKills = 110;
    constexpr int kClients = 3;
    std::mt19937 random(20261224);
    std::mutex mutex;
    std::vector<Acked> acked;
    std::vector<std::string> tokens(kClients);
    int port = 0;
    std::atomic<bool> alive{false};

    for (int kill = 0; kill < kKills; ++kill) {
        ServerProcess server(args);
        ASSERT_TRUE(server.Start(port)) << "start " << kill;
        port = server.port(); // the same port each time: clients just keep trying
        alive = true;
        size_t before = 0;
        {
            const std::lock_guard lock(mutex);
            before = acked.size();
        }
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c)
            clients.emplace_back([&, c] {
                httplib::Client http("127.0.0.1", port);
                http.set_connection_timeout(0, 200000);
                http.set_read_timeout(1, 0);
                while (alive) {
                    if (tokens[c].empty()) {
                        const auto r =
                            http.Post("/v1/players", json{{"name", "client" + std::to_string(c)}}.dump(),
                                      "application/json");
                        if (r && r->status == 201)
                            tokens[c] = json::parse(r->body)["token"];
                        continue;
                    }
                    const auto r = http.Post("/v1/runs", {{"Authorization", "Bearer " + tokens[c]}}, body,
                                             "application/json");
                    if (r && r->status == 202) {
                        const std::lock_guard lock(mutex);
                        acked.push_back(
                            {json::parse(r->body)["run"].get<int64_t>(), tokens[c].substr(0, 16)});
                    }
                }
            });
        // Once submissions flow, a random moment among them: in a request, in a commit, in the
        // verifier's verdict.
        for (int i = 0; i < 3000; ++i) {
            {
                const std::lock_guard lock(mutex);
                if (acked.size() > before)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 15000)(random)));
        server.Kill();
        alive = false;
        for (std::thread& t : clients)
            t.join();
    }
    ASSERT_GE(acked.size(), static_cast<size_t>(kKills))
        << "the clients got too few runs in to prove anything";
    std::cout << kKills << " kills, " << acked.size() << " runs acknowledged\n";

    ServerProcess server(args);
    ASSERT_TRUE(server.Start());
    httplib::Client http("127.0.0.1", server.port());
    for (const Acked& a : acked) {
        const auto r = http.Get("/v1/runs/" + std::to_string(a.run));
        ASSERT_TRUE(r && r->status == 200) << "acknowledged run " << a.run << " is gone";
        const json j = json::parse(r->body);
        EXPECT_EQ(j["player"], a.player);
        EXPECT_EQ(j["level"], "1-1");
        EXPECT_EQ(j["claimedTime"], 1.5) << j.dump() << ": a run comes back as it was sent";
    }
    server.Stop();

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2((db.dir() + "/records.sqlite").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(raw);
}
