// The records server's checks: a real run of the game is verified and ranked; a forged one
// (a faster time, an edited replay, inputs that crash or run on, another physics version or
// other content) never is, and is kept with the reason; requests are checked for who sends
// them, their size, their types and their rate before anything is stored.

#include "ServerFixture.h"

#include "platform/services/Digest.h"
#include "platform/core/PlayerName.h"
#include "server/RecordsPage.h"
#include "server/RecordsServer.h"
#include "server/Requests.h"
#include "server/RunVerifier.h"

#include <httplib.h>

namespace {
using nlohmann::json;

// One verifier serves the whole test program: both function-local statics are set up on the first
// call, and later calls reuse the loaded levels. A failed load is reported once, in the test that
// happened to call first; later calls still return the same object.
RunVerifier& Verifier() {
    static RunVerifier v;
    static const bool loaded = [] {
        std::string error;
        const bool ok = v.Load(error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }();
    (void)loaded;
    return v;
}

// Decodes a body against the shared verifier's own levels. The longest allowed run depends on
// which level the submission names, so the limit is passed as a callback and not as a number.
std::optional<Requests::Submission> Decode(const std::string& body, std::string& error) {
    return Requests::DecodeSubmission(
        body, [](const Requests::LevelId& l) { return Verifier().MaxSteps(l.chapter, l.level); }, error);
}

// The replay inside a submission body, to be edited and put back.
JSONNode ReplayOf(const json& body) {
    // The second argument caps the decoded size at 1 << 20 bytes, the same 1 MiB that the
    // oversized replay case goes over by one byte.
    const std::optional<std::string> bytes = Digest::FromBase64(body["replay"].get<std::string>(), 1 << 20);
    JSONParseResult r = JSONBinary::LoadFromBinary(bytes.value_or(""));
    EXPECT_TRUE(r.ok()) << r.error;
    return r.node;
}

// The replay with its samples changed: `edit` gets each sample's copy and its index, and may
// add samples after the last by returning more than one.
JSONNode WithSamples(const JSONNode& replay,
                     const std::function<void(JSONNode& samples, const JSONNode& s, int i)>& edit) {
    // The new list holds only what `edit` appends, so an edit that appends nothing for an index
    // drops that sample and one that appends twice duplicates it.
    JSONNode samples = JSONNode::Array();
    const JSONNode& old = replay["PosData"];
    for (int i = 0; i < old.Count(); ++i)
        edit(samples, old[i], i);
    // The other fields are copied from the replay unchanged. This relies on Add replacing the
    // value of a key that is already there, as the GameTime edit below does too.
    JSONNode out = replay;
    out.Add("PosData", std::move(samples));
    return out;
}

// The assertion returns from this function only: if saving fails the body keeps its old replay and
// the calling test carries on, with the failure recorded.
void PutReplay(json& body, const JSONNode& replay) {
    std::string bytes;
    std::string error;
    ASSERT_TRUE(JSONBinary::SaveToBinary(replay, &bytes, &error)) << error;
    body["replay"] = Digest::Base64(bytes);
}

// Mutes the debug echo for the length of each test and turns it on again afterwards, so that the
// setting does not leak into tests of other fixtures.
class VerifierTest : public ::testing::Test {
protected:
    void SetUp() override { Debug::SetEchoToStderr(false); }
    void TearDown() override { Debug::SetEchoToStderr(true); }
};
} // namespace

// Takes an unaltered run the whole way: driven here, decoded from its submission, then driven
// again by the verifier, whose steps, time, stars and replay must match the first drive.
TEST_F(VerifierTest, ARunOfTheGameIsVerifiedWithItsTimeStarsAndMedal) {
    ASSERT_TRUE(Verifier().Level("1-1"));
    EXPECT_EQ(Verifier().levels().size(), 32u);
    const RecordedRun run = DriveProvenRun(1, 1);
    ASSERT_TRUE(run.finished);
    std::string error;
    const std::optional<Requests::Submission> s = Decode(run.body, error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->run.steps, run.inputs.StepCount());
    const Verdict v = Verifier().Verify(s->run);
    EXPECT_TRUE(v.verified) << v.reason;
    EXPECT_EQ(v.stars, 3);
    EXPECT_EQ(v.medal, 3);
    EXPECT_EQ(v.steps, run.inputs.StepCount());
    // The float goes through JSONNode's text and back before the comparison. Widened straight to a
    // double it could differ in the low digits from the number that text gives, as 0.1f widened is
    // not the double 0.1.
    EXPECT_DOUBLE_EQ(v.time, std::stod(JSONNode::Float(run.time).AsString()));
    // The server's own drive makes the very replay the game sent.
    EXPECT_EQ(v.replay, s->run.replay);
}

// Each forgery changes one aspect of a run that would otherwise pass, and adjusts whatever else is
// needed to get past the earlier checks. The expected reason therefore shows which check caught
// it.
TEST_F(VerifierTest, ForgedRunsAreRejectedWithTheReason) {
    const RecordedRun proven = DriveProvenRun(1, 1);
    // Both drives finish before the verifier is used. The slow run has to differ in its number of
    // samples, because the case that borrows its replay expects the complaint about the sample
    // count.
    const RecordedRun slow = DriveFullThrottle(1, 1); // another run of the level, slower
    ASSERT_TRUE(proven.finished && slow.finished);
    ASSERT_EQ(proven.stars, 3);
    const json base = json::parse(proven.body);
    const int steps = proven.inputs.StepCount();

    // `edit` works on a fresh copy of the base body, and `reason` is a fragment to be found inside
    // the verdict's reason, so the wording around it may change freely.
    const struct Forgery {
        const char* name;
        std::function<void(json&)> edit;
        const char* reason;
    } forgeries[] = {
        {"a faster time", [](json& b) { b["time"] = b["time"].get<double>() - 2; },
         "the replay's time differs"},
        {"a faster time in the replay too",
         [](json& b) {
             // The time in the replay and the one in the body are lowered together, the second
             // read from the text of the first, so that the two agree. Only driving the inputs can
             // then show that the run takes longer.
             JSONNode r = ReplayOf(b);
             r.Add("GameTime", JSONNode::Float(r["GameTime"].AsFloat() - 2));
             b["time"] = std::stod(r["GameTime"].AsString());
             PutReplay(b, r);
         },
         "the run takes"},
        {"a replay edited by hand",
         [](json& b) {
             // Sample 300 alone is raised by half a unit and the rest are copied as they are, so
             // the reported difference must name exactly that index and field. The run has to be
             // longer than 300 samples for this to change anything.
             PutReplay(b, WithSamples(ReplayOf(b), [](JSONNode& out, const JSONNode& s, int i) {
                           JSONNode copy = s;
                           if (i == 300)
                               copy.Add("pos_y", JSONNode::Float(s["pos_y"].AsFloat() + 0.5f));
                           out.Append(std::move(copy));
                       }));
         },
         "the replay differs from the run at sample 300 (pos_y)"},
        {"a replay of another run", [&](json& b) { b["replay"] = json::parse(slow.body)["replay"]; },
         "samples, not one for each"},
        {"bytes that are no replay", [](json& b) { b["replay"] = Digest::Base64("\x09 not a replay"); },
         "the replay cannot be read"},
        {"stars other than it collected", [](json& b) { b["stars"] = 2; }, "collects 3 stars, not 2"},
        {"inputs that crash the car",
         [](json& b) {
             // A span is an array whose first three entries are its number of steps, the throttle
             // and the pitch. Only the pitch changes here, so the step total still agrees with the
             // body and decoding succeeds.
             for (json& span : b["inputs"])
                 span[2] = 1.0; // pitch back all the way, all the time: it flips over
         },
         "the car crashed"},
        {"inputs that stop short of the finish",
         [](json& b) {
             // The spans keep their lengths and only lose their throttle, so the inputs still add
             // up to the declared steps and the submission is refused for not finishing, not for a
             // wrong count.
             for (json& span : b["inputs"])
                 span[1] = 0.0;
             // Runs after the loop on purpose, which would otherwise zero this throttle as well.
             b["inputs"][0][1] = 1.0; // one push off the line, then nothing
         },
         "the inputs end before the finish"},
        {"inputs that run on past the finish",
         [&](json& b) {
             // Sixty more steps need changes in three places to stay consistent: a new span, the
             // declared total, and the replay, which needs one sample for each step. The last
             // sample is appended 61 times, itself and 60 repeats: with 1000 steps, index 999
             // gives 999 + 61 = 1060 samples.
             b["inputs"].push_back({60, 1, 0, 0});
             b["steps"] = steps + 60;
             PutReplay(b, WithSamples(ReplayOf(b), [&](JSONNode& out, const JSONNode& s, int i) {
                           for (int k = 0; k < (i == steps - 1 ? 61 : 1); ++k)
                               out.Append(JSONNode(s));
                       }));
         },
         "finished after"},
        {"another physics version", [](json& b) { b["physics"] = kPhysicsVersion + 1; }, "physics version"},
        {"another map", [](json& b) { b["map"] = std::string(64, 'e'); }, "the map of 1-1 differs"},
        {"another car template", [](json& b) { b["carTemplate"] = std::string(64, 'e'); }, "car 6 differs"},
        {"a car that does not exist", [](json& b) { b["car"] = 999; }, "there is no car 999"},
    };
    // A case that fails its EXPECT checks does not stop the later ones, and the case's name in the
    // message tells which one it was.
    for (const Forgery& f : forgeries) {
        json body = base;
        f.edit(body);
        std::string error;
        // Decoding must succeed for every forgery. If it refused one, the case would say nothing
        // about the verifier, so the test stops there.
        const std::optional<Requests::Submission> s = Decode(body.dump(), error);
        ASSERT_TRUE(s) << f.name << ": " << error;
        const Verdict v = Verifier().Verify(s->run);
        EXPECT_FALSE(v.verified) << f.name;
        EXPECT_NE(v.reason.find(f.reason), std::string::npos) << f.name << ": " << v.reason;
    }
}

// The counterpart of the forgeries: these bodies must already fail in decoding, by type, range,
// size or unknown level, without the verifier driving anything.
TEST_F(VerifierTest, SubmissionsOutOfBoundsAreRefusedBeforeAnythingIsKept) {
    const RecordedRun proven = DriveProvenRun(1, 1);
    const json base = json::parse(proven.body);
    // The limit applies to the decoded bytes, so the text is made from one byte more than 1 MiB:
    // 1048577 bytes before encoding.
    const std::string longReplay = Digest::Base64(std::string((1 << 20) + 1, 'x'));
    const struct {
        const char* name;
        std::function<void(json&)> edit;
        const char* error;
    } cases[] = {
        {"no level", [](json& b) { b.erase("level"); }, "level: expected a text"},
        {"a level of one's own", [](json& b) { b["level"] = "9-9"; }, "not a level of the game"},
        {"a level with a path in it", [](json& b) { b["level"] = "../1-1"; }, "not a level of the game"},
        {"a car as text", [](json& b) { b["car"] = "6"; }, "car: expected a whole number"},
        {"a time of NaN's neighbour", [](json& b) { b["time"] = 1e308; }, "time: expected seconds"},
        {"a negative time", [](json& b) { b["time"] = -1; }, "time: expected seconds"},
        {"four stars", [](json& b) { b["stars"] = 4; }, "stars: expected a whole number from 0 to 3"},
        {"a hash that is no hash", [](json& b) { b["map"] = "'; DROP TABLE runs; --"; }, "map: expected"},
        {"more steps than 1-1 ever takes", [](json& b) { b["steps"] = 100000; }, "the longest run of 1-1"},
        {"steps that disagree with the inputs", [](json& b) { b["steps"] = b["steps"].get<int>() - 1; },
         "not the"},
        {"a throttle out of range", [](json& b) { b["inputs"][0][1] = 2.0; }, "expected a throttle"},
        {"a span of no steps", [](json& b) { b["inputs"][0][0] = 0; }, "expected a whole number of steps"},
        {"no inputs", [](json& b) { b.erase("inputs"); }, "inputs: missing"},
        {"a replay over 1 MiB", [&](json& b) { b["replay"] = longReplay; }, "replay: expected"},
        {"a replay that is no Base64", [](json& b) { b["replay"] = "not base64!"; }, "replay: expected"},
    };
    // Both the refusal and its message are checked, since a body refused for a different reason
    // than the one edited in would otherwise pass unnoticed.
    for (const auto& c : cases) {
        json body = base;
        c.edit(body);
        std::string error;
        EXPECT_FALSE(Decode(body.dump(), error)) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
    // Two bodies that the table cannot express, as its edits start from a valid object: a root
    // that is an array, and JSON cut off before its closing brace.
    std::string error;
    EXPECT_FALSE(Decode("[1,2,3]", error));
    EXPECT_FALSE(Decode("{\"level\": \"1-1\"", error));
    // The untouched body must decode, which shows that the refusals above come from the edits and
    // not from the base run.
    EXPECT_TRUE(Decode(base.dump(), error)) << error;
}

namespace {
// The server in this process, on a free port of 127.0.0.1, over one back-end.
class ApiTest : public ::testing::TestWithParam<Backend> {
protected:
    // Loads the verifier before the test's body begins, so that the loading does not fall between
    // starting the server and its first requests.
    void SetUp() override {
        Debug::SetEchoToStderr(false);
        Verifier();
    }
    // The server is stopped while the store it refers to still exists. It is null when a test
    // ended before StartServer created it.
    void TearDown() override {
        if (server)
            server->Stop();
        Debug::SetEchoToStderr(true);
    }

    // Called by each test itself and not by SetUp, so that a test can choose its limits and can
    // drive its runs first. An assertion that fails in here returns only to the test, which then
    // goes on without a client.
    void StartServer(ServerLimits limits = ServerLimits::None()) {
        db = std::make_unique<ScratchDatabase>(GetParam());
        store = db->Open();
        ASSERT_NE(store, nullptr);
        ServerOptions o;
        // Port 0 lets the system pick a free port. The real number is known only after Start,
        // which is why the client is created last.
        o.port = 0;
        o.threads = 4;
        o.quiet = true;
        o.limits = limits;
        server = std::make_unique<RecordsServer>(*store, Verifier(), o);
        std::string error;
        ASSERT_TRUE(server->Start(error)) << error;
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        client->set_read_timeout(10);
    }

    // Returns the new player's token, or an empty string after recording a failure. The token is
    // the 16-character player id, a dot, and then the secret.
    std::string NewPlayer(const std::string& name) {
        const auto r = client->Post("/v1/players", json{{"name", name}}.dump(), "application/json");
        EXPECT_TRUE(r && r->status == 201) << (r ? r->body : "no answer");
        return r && r->status == 201 ? json::parse(r->body)["token"].get<std::string>() : "";
    }

    // Returns the raw answer, so that the caller checks the status. An accepted run gets 202 with
    // its number and is judged later, which is what Verdict waits for.
    httplib::Result Submit(const std::string& token, const std::string& body) {
        return client->Post("/v1/runs", {{"Authorization", "Bearer " + token}}, body, "application/json");
    }

    // Waits (a few seconds at most) until the verifier has given the run its verdict.
    json Verdict(int64_t run) {
        // 400 tries with 20 ms between them make 8 seconds of waiting, plus the time of the
        // requests. Any other answer or status counts as not ready yet; running out of tries
        // records a failure and returns a null value.
        for (int i = 0; i < 400; ++i) {
            const auto r = client->Get("/v1/runs/" + std::to_string(run));
            if (r && r->status == 200) {
                json j = json::parse(r->body);
                if (j["status"] == "verified" || j["status"] == "rejected")
                    return j;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "run " << run << " got no verdict";
        return json();
    }

    // `status` is only what the test expects. The body is parsed for a 200 alone, so a call that
    // expects 404 or 401 gets a null value even though the answer carried JSON.
    json GetJson(const std::string& path, int status = 200) {
        const auto r = client->Get(path);
        EXPECT_TRUE(r && r->status == status)
            << path << ": " << (r ? std::to_string(r->status) + " " + r->body : "no answer");
        return r && r->status == 200 ? json::parse(r->body) : json();
    }

    // The order of these members matters: they are destroyed from last to first, so the client and
    // server go before the store, and the store closes before the scratch database removes its
    // folder or drops its database.
    std::unique_ptr<ScratchDatabase> db;
    std::unique_ptr<SqlRecordStore> store;
    std::unique_ptr<RecordsServer> server;
    std::unique_ptr<httplib::Client> client;
};
} // namespace

// The run is driven before the server starts because DriveLevel needs the engine to itself, while
// the server's verifier drives submitted runs in this same process.
TEST_P(ApiTest, ARunIsVerifiedRankedAndItsReplayServedWhileAForgedOneIsKeptButNeverRanked) {
    const RecordedRun proven = DriveProvenRun(1, 1);
    json forged = json::parse(proven.body);
    // Only the body's time is lowered; the replay inside keeps the true one. The submission still
    // decodes and gets its 202, and the mismatch appears in the verdict.
    forged["time"] = forged["time"].get<double>() - 1;
    StartServer();
    const std::string ann = NewPlayer("ann");
    const std::string bea = NewPlayer("bea");

    const auto accepted = Submit(ann, proven.body);
    ASSERT_TRUE(accepted && accepted->status == 202) << (accepted ? accepted->body : "no answer");
    const int64_t run = json::parse(accepted->body)["run"];
    const auto forgedAnswer = Submit(bea, forged.dump());
    ASSERT_TRUE(forgedAnswer && forgedAnswer->status == 202)
        << "a forgery looks like any run until it is driven";
    const int64_t forgedRun = json::parse(forgedAnswer->body)["run"];

    const json verdict = Verdict(run);
    EXPECT_EQ(verdict["status"], "verified") << verdict.dump();
    EXPECT_EQ(verdict["stars"], 3);
    EXPECT_EQ(verdict["medal"], 3);
    const json rejected = Verdict(forgedRun);
    EXPECT_EQ(rejected["status"], "rejected");
    EXPECT_NE(rejected["reason"].get<std::string>().find("time"), std::string::npos) << rejected.dump();

    // The first 16 characters of the token are the public player id, which may appear in
    // addresses; the secret after the dot may not.
    const std::string annId = ann.substr(0, 16);
    const json board = GetJson("/v1/levels/1-1/records?limit=5&player=" + annId);
    // Two runs were submitted and both have their verdicts by now, so a single record shows that
    // the rejected one was left out and not merely still waiting.
    ASSERT_EQ(board["records"].size(), 1u) << board.dump();
    EXPECT_EQ(board["records"][0]["name"], "ann");
    EXPECT_EQ(board["records"][0]["run"], run);
    EXPECT_EQ(board["records"][0]["car"], 6);
    EXPECT_EQ(board["you"]["rank"], 1);
    EXPECT_DOUBLE_EQ(board["records"][0]["time"].get<double>(),
                     json::parse(proven.body)["time"].get<double>());
    EXPECT_TRUE(GetJson("/v1/levels/1-1/records?player=" + bea.substr(0, 16))["you"].is_null());
    EXPECT_EQ(GetJson("/v1/levels/1-1/players/" + annId)["rank"], 1);
    // The expected 404 is itself the check, so the returned value is not used.
    GetJson("/v1/levels/1-1/players/" + bea.substr(0, 16), 404);
    // One proven run on one level gives each board a different figure to tell them apart: 1 level,
    // 3 stars and, on the medals board, 1.
    EXPECT_EQ(GetJson("/v1/boards/levels?player=" + annId)["you"]["score"], 1);
    EXPECT_EQ(GetJson("/v1/boards/stars")["entries"][0]["score"], 3);
    EXPECT_EQ(GetJson("/v1/boards/medals/players/" + annId)["score"], 1);
    const json levels = GetJson("/v1/levels");
    ASSERT_EQ(levels["levels"].size(), 32u);
    EXPECT_EQ(levels["levels"][0]["level"], "1-1");
    EXPECT_EQ(levels["levels"][0]["record"]["name"], "ann");
    EXPECT_TRUE(levels["levels"][1]["record"].is_null());

    // The ghost others download is the server's own drive, which is the game's replay.
    const auto replay = client->Get("/v1/runs/" + std::to_string(run) + "/replay");
    ASSERT_TRUE(replay && replay->status == 200);
    // The right side is an optional string: the comparison holds only if the Base64 decoded and
    // the bytes are the same.
    EXPECT_EQ(replay->body,
              Digest::FromBase64(json::parse(proven.body)["replay"].get<std::string>(), 1 << 20));
    // A rejected run exists and has a verdict, but its replay is not offered for download.
    EXPECT_EQ(client->Get("/v1/runs/" + std::to_string(forgedRun) + "/replay")->status, 404);

    const auto page = client->Get("/");
    ASSERT_TRUE(page && page->status == 200);
    EXPECT_NE(page->body.find("<td>ann</td>"), std::string::npos);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
}

TEST_P(ApiTest, RequestsAreCheckedBeforeAnythingIsStored) {
    StartServer();
    const std::string token = NewPlayer("ann");
    std::string wrongSecret = token;
    // Changes the last character to one that is sure to differ. The player id in front stays
    // right, so the lookup succeeds and the secret alone is wrong.
    wrongSecret.back() = wrongSecret.back() == 'A' ? 'B' : 'A';
    // The opposite case: a well-formed id that belongs to nobody, joined to a real secret.
    // Position 17 is the first character after the 16 of the id and the dot.
    const std::string stranger = "0123456789abcdef." + token.substr(17);
    const struct {
        const char* method;
        std::string path;
        std::string token; // "" sends no Authorization
        std::string body;
        int status;
    } cases[] = {
        {"POST", "/v1/runs", "", "{}", 401},
        {"POST", "/v1/runs", wrongSecret, "{}", 401},
        {"POST", "/v1/runs", stranger, "{}", 401},
        {"POST", "/v1/runs", "not-a-token", "{}", 401},
        {"POST", "/v1/runs", token, "{\"level\":", 400},
        {"POST", "/v1/runs", token, "{\"level\":\"1-1\"}", 400},
        {"POST", "/v1/runs", token, std::string(Requests::kMaxBodyBytes + 10, ' '), 413},
        {"PUT", "/v1/players/me", "", "{\"name\":\"x\"}", 401},
        {"PUT", "/v1/players/me", token, "{\"name\":5}", 400},
        {"POST", "/v1/players", "", "{\"name\":[1]}", 400},
        {"GET", "/v1/players/me", wrongSecret, "", 401},
        {"GET", "/v1/levels/1-1/records?limit=0", "", "", 400},
        {"GET", "/v1/levels/1-1/records?limit=101", "", "", 400},
        {"GET", "/v1/levels/1-1/records?limit=1x", "", "", 400},
        {"GET", "/v1/levels/1-1/records?player=../../etc", "", "", 400},
        {"GET", "/v1/levels/1-1'--/records", "", "", 404},
        {"GET", "/v1/levels/9-9/records", "", "", 404},
        {"GET", "/v1/levels/01-1/records", "", "", 404},
        {"GET", "/v1/runs/abc", "", "", 404},
        {"GET", "/v1/runs/0", "", "", 404},
        {"GET", "/v1/runs/99999999999999999999", "", "", 404},
        {"GET", "/v1/runs/1/replay", "", "", 404},
        {"GET", "/v1/boards/money", "", "", 404},
        {"GET", "/v1/nothing", "", "", 404},
    };
    // All cases share one server and one player, and run in order. Since none of them may store a
    // run, the counts can be checked once after the loop.
    for (const auto& c : cases) {
        httplib::Headers headers;
        if (!c.token.empty())
            headers.emplace("Authorization", "Bearer " + c.token);
        const std::string method = c.method;
        const httplib::Result r = method == "GET" ? client->Get(c.path, headers)
                                  : method == "PUT"
                                      ? client->Put(c.path, headers, c.body, "application/json")
                                      : client->Post(c.path, headers, c.body, "application/json");
        ASSERT_TRUE(r) << c.method << " " << c.path;
        EXPECT_EQ(r->status, c.status) << c.method << " " << c.path << ": " << r->body;
        // Refusals must carry a JSON object with an "error" entry; the 413 for an oversized body
        // is exempt from this.
        if (r->status >= 400 && r->status != 413) {
            // With `false` as its third argument the parser returns a discarded value for bad JSON
            // instead of throwing, so an answer that is not JSON fails this check and does not
            // abort the test.
            EXPECT_TRUE(json::parse(r->body, nullptr, false).contains("error")) << r->body;
        }
    }
    EXPECT_EQ(store->CountRuns(), (std::array<int64_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(GetJson("/v1/players/me", 401).dump(), "null");
}

TEST_P(ApiTest, NamesAreCleanedAsTheGameCleansThemAndShownSafelyOnThePage) {
    StartServer();
    // Mixes control characters, leading spaces, markup and a long text in one name. The expected
    // result is taken from PlayerName::Clean itself, so the test holds the server to the game's
    // rule without repeating it.
    const std::string raw = "\x01  <script>x</script> and the fastest driver\x7f";
    const auto made = client->Post("/v1/players", json{{"name", raw}}.dump(), "application/json");
    ASSERT_TRUE(made && made->status == 201);
    const json p = json::parse(made->body);
    EXPECT_EQ(p["name"], PlayerName::Clean(raw));
    EXPECT_EQ(json::parse(client->Post("/v1/players", "", "application/json")->body)["name"], "Player");
    const std::string token = p["token"];
    const auto renamed = client->Put("/v1/players/me", {{"Authorization", "Bearer " + token}},
                                     json{{"name", "  Bea\t"}}.dump(), "application/json");
    ASSERT_TRUE(renamed && renamed->status == 200) << (renamed ? renamed->body : "");
    EXPECT_EQ(json::parse(renamed->body)["name"], "Bea");
    EXPECT_EQ(
        json::parse(client->Get("/v1/players/me", {{"Authorization", "Bearer " + token}})->body)["name"],
        "Bea");
    // A token is stored only as its hash.
    const std::optional<PlayerRow> row = store->FindPlayer(token.substr(0, 16));
    ASSERT_TRUE(row);
    // The hash covers the secret alone, without the id and the dot, so hashing the whole token
    // would not match the row.
    EXPECT_TRUE(Digest::Same(row->tokenHash, Digest::Hash(token.substr(17))));
    // Covers the five characters that matter in HTML text and attributes. The ampersand becomes
    // &amp; once, and those of the other replacements are not escaped again.
    EXPECT_EQ(RecordsPage::Escape("<a href=\"x\">'&'</a>"),
              "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
}

TEST_P(ApiTest, TooManyRequestsAreAnsweredWithWhenToComeBack) {
    ServerLimits limits;
    limits.readsPerMinute = 60; // a burst of 20, then one a second
    limits.playersPerHour = 6;  // a burst of 3
    StartServer(limits);
    int refused = 0;
    std::string retryAfter;
    // Sent without pauses, 30 requests meet a burst of 20, so about 10 are refused. The bounds of
    // 9 and 11 leave room for one request refilled while the loop runs; a loop much longer than a
    // second would let more through.
    for (int i = 0; i < 30; ++i) {
        const auto r = client->Get("/v1/levels/1-1/records");
        ASSERT_TRUE(r);
        if (r->status == 429) {
            ++refused;
            retryAfter = r->get_header_value("Retry-After");
        }
    }
    EXPECT_GE(refused, 9);
    EXPECT_LE(refused, 11);
    EXPECT_FALSE(retryAfter.empty());
    // The header must be a number of seconds and at least 1, since 0 would invite the client to
    // come back at once.
    EXPECT_GE(std::stoi(retryAfter), 1);
}

// Runs every ApiTest once on each back-end, with the back-end's name at the end of the test's
// name. The Postgres half needs the cluster whose connection string PostgresAdmin reads.
INSTANTIATE_TEST_SUITE_P(Backends, ApiTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return BackendName(info.param); });
