// The game's records client against a scripted transport: a run is on the disk before it is
// sent and gone once the server has it; a failed send keeps it for later, a refused one drops
// it; the profile is the player's alone; the server's answers are checked like any outside
// bytes; and with online records off nothing is started at all.

#include "ServicesFixture.h"

#include "platform/core/PlayerPrefs.h"
#include "platform/services/HttpTransport.h"
#include "platform/services/RecordsAnswers.h"
#include "platform/services/RecordsClient.h"
#include "services/OrnRecords.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

namespace {
const std::string kToken = "0123456789abcdef.abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQ";

class FakeTransport final : public HttpTransport {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    explicit FakeTransport(Handler h, std::vector<std::string>* log, std::mutex* mutex)
        : m_handler(std::move(h)), m_log(log), m_mutex(mutex) {}
    HttpResponse Perform(const HttpRequest& r) override {
        {
            const std::lock_guard lock(*m_mutex);
            m_log->push_back(r.method + " " + r.url);
        }
        return m_handler(r);
    }

private:
    Handler m_handler;
    std::vector<std::string>* m_log;
    std::mutex* m_mutex;
};

HttpResponse Answer(int status, std::string body) {
    HttpResponse a;
    a.status = status;
    a.body = std::move(body);
    return a;
}

HttpResponse Profile() {
    return Answer(201, "{\"player\":\"0123456789abcdef\",\"name\":\"ann\",\"token\":\"" + kToken + "\"}");
}

class RecordsClientTest : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        folder = ::testing::TempDir() + "/records-client-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        client.reset();
        std::filesystem::remove_all(folder);
        ServicesFixture::TearDown();
    }

    void Start(FakeTransport::Handler h) {
        client =
            std::make_unique<RecordsClient>(std::make_unique<FakeTransport>(std::move(h), &requests, &mutex));
        client->Start("http://127.0.0.1:9", folder, "ann");
    }
    // The worker has done everything asked of it (a few seconds at most).
    std::vector<RecordsClient::Event> Settle() {
        std::vector<RecordsClient::Event> events;
        for (int i = 0; i < 5000; ++i) {
            for (auto& e : client->Poll())
                events.push_back(std::move(e));
            if (client->Idle())
                return events;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "the records worker did not settle";
        return events;
    }
    std::string QueueFile(const std::string& key) const { return folder + "/Records/Queue/" + key + ".json"; }
    std::vector<std::string> Requests() {
        const std::lock_guard lock(mutex);
        return requests;
    }

    std::string folder;
    std::unique_ptr<RecordsClient> client;
    std::vector<std::string> requests;
    std::mutex mutex;
};

bool Has(const std::vector<RecordsClient::Event>& events, RecordsClient::Event::Kind kind, int64_t run = -1) {
    for (const auto& e : events)
        if (e.kind == kind && (run < 0 || e.run == run))
            return true;
    return false;
}
} // namespace

TEST_F(RecordsClientTest, ARunIsOnTheDiskBeforeItIsSentAndGoneOnceTheServerHasIt) {
    bool queuedWhenSent = false;
    Start([&](const HttpRequest& r) {
        if (r.url.ends_with("/v1/players"))
            return Profile();
        if (r.url.ends_with("/v1/runs")) {
            std::ifstream in(QueueFile("1-3"));
            std::string onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            queuedWhenSent = onDisk == r.body;
            EXPECT_EQ(r.headers.front().second, "Bearer " + kToken);
            return Answer(202, "{\"run\":7,\"status\":\"pending\"}");
        }
        return Answer(404, "{}");
    });
    client->Submit("1-3", "{\"a run\":1}");
    const auto events = Settle();
    EXPECT_TRUE(queuedWhenSent);
    EXPECT_TRUE(Has(events, RecordsClient::Event::Kind::Submitted, 7));
    EXPECT_FALSE(std::filesystem::exists(QueueFile("1-3")));
    EXPECT_EQ(client->queuedRuns(), 0);
    EXPECT_EQ(client->playerId(), "0123456789abcdef");
    // The secret token is the player's alone.
    struct stat st {};
    ASSERT_EQ(stat((folder + "/Records/Profile.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"POST http://127.0.0.1:9/v1/players",
                                                    "POST http://127.0.0.1:9/v1/runs"}));
}

TEST_F(RecordsClientTest, ARunThatCouldNotBeSentIsKeptAndSentAtTheNextStart) {
    Start([](const HttpRequest& r) {
        if (r.url.ends_with("/v1/players"))
            return Profile();
        HttpResponse none;
        none.error = "Couldn't connect to server";
        return none;
    });
    client->Submit("2-5", "{\"run\":\"first\"}");
    client->Submit("2-5", "{\"run\":\"faster\"}"); // the newer best of the same level replaces it
    auto events = Settle();
    EXPECT_TRUE(Has(events, RecordsClient::Event::Kind::SubmissionKept));
    ASSERT_TRUE(std::filesystem::exists(QueueFile("2-5")));
    EXPECT_EQ(client->queuedRuns(), 1);
    client.reset(); // the game quits

    std::string sent;
    Start([&](const HttpRequest& r) {
        if (r.url.ends_with("/v1/players")) {
            ADD_FAILURE() << "the profile was kept: no new one is made";
            return Profile();
        }
        sent = r.body;
        return Answer(202, "{\"run\":12}");
    });
    events = Settle();
    EXPECT_EQ(sent, "{\"run\":\"faster\"}");
    EXPECT_TRUE(Has(events, RecordsClient::Event::Kind::Submitted, 12));
    EXPECT_FALSE(std::filesystem::exists(QueueFile("2-5")));
}

TEST_F(RecordsClientTest, ARunTheServerRefusesIsDroppedAndAnUnknownProfileIsMadeAgain) {
    int profiles = 0, runs = 0;
    Start([&](const HttpRequest& r) {
        if (r.url.ends_with("/v1/players")) {
            ++profiles;
            return Profile();
        }
        ++runs;
        if (runs == 1)
            return Answer(401, "{\"error\":\"the token is not valid\"}"); // the server lost its database
        return Answer(400, "{\"error\":\"time: expected seconds above 0\"}");
    });
    client->Submit("1-1", "{}");
    auto events = Settle();
    // After the 401 the run waits a second for a new profile, then is refused for good.
    for (int i = 0; i < 300 && !Has(events, RecordsClient::Event::Kind::SubmissionDropped); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (auto& e : client->Poll())
            events.push_back(std::move(e));
    }
    EXPECT_EQ(profiles, 2);
    ASSERT_TRUE(Has(events, RecordsClient::Event::Kind::SubmissionDropped));
    for (const auto& e : events) {
        if (e.kind == RecordsClient::Event::Kind::SubmissionDropped) {
            EXPECT_EQ(e.error, "time: expected seconds above 0");
        }
    }
    EXPECT_FALSE(std::filesystem::exists(QueueFile("1-1")));
}

TEST_F(RecordsClientTest, ADownloadIsWrittenWholeAndKeysNeverLeaveTheQueueFolder) {
    Start([](const HttpRequest& r) {
        if (r.url.ends_with("/replay"))
            return Answer(200, "replay bytes");
        return Answer(404, "{\"error\":\"no such run\"}");
    });
    const uint64_t ok = client->Download("/v1/runs/3/replay", folder + "/Records/Ghosts/g.json", 1000);
    const uint64_t missing = client->Get("/v1/runs/4");
    const auto events = Settle();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].ticket, ok);
    EXPECT_EQ(events[0].status, 200);
    EXPECT_TRUE(events[0].body.empty());
    std::ifstream in(folder + "/Records/Ghosts/g.json");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              "replay bytes");
    EXPECT_EQ(events[1].ticket, missing);
    EXPECT_EQ(events[1].status, 404);
    EXPECT_EQ(events[1].error, "no such run");
    EXPECT_EQ(RecordsClient::SafeKey("../../etc/passwd"), "______etc_passwd");
    EXPECT_EQ(RecordsClient::SafeKey("1-3"), "1-3");
    EXPECT_EQ(RecordsClient::SafeKey(""), "_");
}

TEST(RecordsAddressTest, OnlyTheAddressOfAServerIsTaken) {
    const struct {
        const char* url;
        bool ok;
    } cases[] = {
        {"http://127.0.0.1:8620", true},
        {"https://records.example.org", true},
        {"http://[::1]:8620", true},
        {"http://host/path", false},
        {"http://user:secret@host", false},
        {"ftp://host", false},
        {"file:///etc/passwd", false},
        {"http://", false},
        {"http://a b", false},
        {"HTTP://HOST", false},
        {"http://host?x=1", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordsClient::IsServerUrl(c.url), c.ok) << c.url;
}

TEST(RecordsAnswersTest, AnswersAreCheckedLikeAnyOutsideBytes) {
    std::string error;
    const char* good = R"({"level":"1-1","records":[{"rank":1,"name":"ann","player":"0123456789abcdef",
        "time":17.86667,"car":6,"run":4}],"you":{"rank":1,"name":"ann","player":"0123456789abcdef","time":17.86667,
        "car":6,"run":4}})";
    const std::optional<WorldBoard> b = RecordsAnswers::DecodeLevelBoard(good, error);
    ASSERT_TRUE(b) << error;
    EXPECT_EQ(b->entries[0].run, 4);
    EXPECT_EQ(b->you->rank, 1);
    const char* bad[] = {
        "",
        "[]",
        "{\"level\":\"1-1\"}",
        R"({"level":"1-1","records":{}})",
        R"({"level":"1-1","records":[{"rank":0,"name":"a","player":"0123456789abcdef","time":1,"car":6,"run":1}]})",
        R"({"level":"1-1","records":[{"rank":1,"name":"a","player":"../../x","time":1,"car":6,"run":1}]})",
        R"({"level":"1-1","records":[{"rank":1,"name":"a","player":"0123456789abcdef","time":-1,"car":6,"run":1}]})",
        R"({"level":"1-1","records":[{"rank":1,"name":"a","player":"0123456789abcdef","time":1,"car":"6","run":1}]})",
        R"({"level":"1-1","records":[{"rank":1,"name":7,"player":"0123456789abcdef","time":1,"car":6,"run":1}]})",
    };
    for (const char* text : bad)
        EXPECT_FALSE(RecordsAnswers::DecodeLevelBoard(text, error)) << text;
    std::string many = R"({"board":"stars","entries":[)";
    for (int i = 0; i < 101; ++i)
        many += std::string(i ? "," : "") + R"({"rank":1,"name":"a","player":"0123456789abcdef","score":1})";
    EXPECT_FALSE(RecordsAnswers::DecodeTotalsBoard(many + "]}", error)) << "more entries than a board has";
    // A name is shown as the game shows every name: cleaned.
    const auto cleaned = RecordsAnswers::DecodeTotalsBoard(
        R"({"board":"stars","entries":[{"rank":1,"name":"\u0007 a name far longer than twenty","player":"0123456789abcdef","score":3}]})",
        error);
    ASSERT_TRUE(cleaned) << error;
    EXPECT_EQ(cleaned->entries[0].name, "a name far longer th");
    EXPECT_FALSE(RecordsAnswers::DecodeProfile(R"({"player":"0123456789abcdef","name":"a","token":"short"})",
                                               true, error));
    EXPECT_FALSE(RecordsAnswers::DecodeAccepted(R"({"run":-4})", error));
    EXPECT_EQ(RecordsAnswers::ErrorText("{\"error\":\"bad\\u001b[31m\"}"), "bad[31m");
}

namespace {
class OnlineSwitchTest : public ServicesFixture {};
} // namespace

TEST_F(OnlineSwitchTest, WithOnlineRecordsOffNothingIsStarted) {
    int made = 0;
    std::vector<std::string> log;
    std::mutex mutex;
    // An engine with a data folder, as the game has.
    engine.reset();
    const std::string data = ::testing::TempDir() + "/records-switch-" + std::to_string(::getpid());
    EngineOptions o;
    o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
    o.dataPath = data;
    o.openLogFile = false;
    engine = std::make_unique<Engine>(o);
    OrnRecords::InstallTransport([&] {
        ++made;
        return std::make_unique<FakeTransport>([](const HttpRequest&) { return Answer(404, "{}"); }, &log,
                                               &mutex);
    });
    EXPECT_FALSE(OrnRecords::StoredOnline()) << "off unless the player turns it on";
    ASSERT_TRUE(OrnRecords::SetStoredServer("http://127.0.0.1:9"));
    EXPECT_FALSE(OrnRecords::SetStoredServer("file:///etc/passwd"));
    EXPECT_EQ(OrnRecords::StoredServer(), "http://127.0.0.1:9");
    OrnRecords* records = OrnRecords::Instance();
    records->Initial();
    records->FetchBoard("levels");
    EXPECT_FALSE(records->online());
    EXPECT_EQ(made, 0) << "no client, so no connection, while the switch is off";
    EXPECT_EQ(records->Board("levels").state, OrnRecords::State::Failed);

    OrnRecords::SetStoredOnline(true);
    EXPECT_TRUE(records->online());
    EXPECT_EQ(made, 1);
    OrnRecords::SetStoredOnline(false);
    EXPECT_FALSE(records->online());
    // --server turns them on for this run only.
    OrnRecords::SetServerThisRun("http://127.0.0.1:10");
    records->Apply();
    EXPECT_TRUE(records->online());
    EXPECT_EQ(records->server(), "http://127.0.0.1:10");
    EXPECT_EQ(PlayerPrefs::GetInt(OrnRecords::kOnlineRecords, 0), 0);
    engine.reset();
    std::filesystem::remove_all(data);
}

TEST_F(OnlineSwitchTest, AWorldRecordIsRacedOnlyWhenItReadsAsAReplayAndIsCachedAfterwards) {
    engine.reset();
    const std::string data = ::testing::TempDir() + "/records-ghost-" + std::to_string(::getpid());
    std::filesystem::remove_all(data);
    EngineOptions o;
    o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
    o.dataPath = data;
    o.openLogFile = false;
    engine = std::make_unique<Engine>(o);
    std::ifstream shipped(std::string(GHOSTRIDGE_SOURCE_ASSETS) + "/StreamingAssets/Replay/Replay_1_1.json",
                          std::ios::binary);
    const std::string replay((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    ASSERT_GT(replay.size(), 1000u);
    std::vector<std::string> log;
    std::mutex mutex;
    std::string served = "these bytes are no replay";
    OrnRecords::InstallTransport([&] {
        return std::make_unique<FakeTransport>(
            [&](const HttpRequest& r) {
                if (r.url.ends_with("/records?limit=1"))
                    return Answer(
                        200,
                        R"({"level":"1-1","records":[{"rank":1,"name":"ann","player":"0123456789abcdef",)"
                        R"("time":17.86667,"car":6,"run":9}]})");
                if (r.url.ends_with("/v1/runs/9/replay"))
                    return Answer(200, served);
                return Answer(404, "{}");
            },
            &log, &mutex);
    });
    OrnRecords::SetServerThisRun("http://127.0.0.1:9");
    OrnRecords* records = OrnRecords::Instance();
    records->Initial();
    auto settle = [&] {
        for (int i = 0;
             i < 5000 && (!records->Idle() || records->raceRecordState() == OrnRecords::State::Loading);
             ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            records->Update();
        }
    };
    records->RaceTheRecord(1, 1);
    settle();
    EXPECT_EQ(records->raceRecordState(), OrnRecords::State::Failed);
    EXPECT_EQ(records->RecordGhostFile(1, 1), "");
    EXPECT_FALSE(std::filesystem::exists(data + "/Records/Ghosts/Ghost_1-1_9.json"))
        << "a bad download is not kept";

    served = replay;
    records->RaceTheRecord(1, 1);
    settle();
    ASSERT_EQ(records->raceRecordState(), OrnRecords::State::Ready) << records->raceRecordError();
    EXPECT_EQ(records->RecordGhostFile(1, 1), data + "/Records/Ghosts/Ghost_1-1_9.json");
    EXPECT_EQ(records->RecordGhostFile(1, 2), "") << "the ghost belongs to its level";
    // Asked again, the record's replay comes from the cache.
    size_t downloads = 0;
    {
        const std::lock_guard lock(mutex);
        for (const std::string& l : log)
            downloads += l.ends_with("/replay") ? 1 : 0;
    }
    served = "changed";
    records->RaceTheRecord(1, 1);
    settle();
    EXPECT_EQ(records->raceRecordState(), OrnRecords::State::Ready);
    const std::lock_guard lock(mutex);
    size_t after = 0;
    for (const std::string& l : log)
        after += l.ends_with("/replay") ? 1 : 0;
    EXPECT_EQ(after, downloads);
    engine.reset();
    std::filesystem::remove_all(data);
}
