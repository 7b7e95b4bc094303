// Real races on the game's own content: a Bullet world, the race scene, the HUD's keyboard path,
// the replay file on disk and the ghost on its road.

#include "RaceFixture.h"

#include "foundation/ClearSceneData.h"
#include "foundation/OrnAudioManager.h"
#include "foundation/OrnEvents.h"
#include "foundation/PrefKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/JSONBinary.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Resources.h"
#include "platform/core/TextAsset.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/UIModule.h"
#include "race/CarReplay.h"
#include "race/FinishPointCon.h"
#include "race/GroundManager.h"
#include "race/MapInfo.h"
#include "race/RoleCollision.h"
#include "race/StarCon.h"
#include "screens/BattleUICon.h"
#include "screens/FailureUICon.h"
#include "screens/GameOverUICon.h"
#include "screens/PauseUICon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {
// Runs whole races in the game's own scene and checks what they leave behind: the clock, the
// recording, the stored records, the ghost and the screens shown. Input comes from a held key over
// stepped frames or from events posted on OrnEvents, and some tests set the clock or call
// GameComplete directly to reach an exact outcome. StartLevel has to come before gc() and car()
// are used, and NewEngine stands for a restart between runs. The listeners below share these two
// counters with the tests.
int g_failures = 0;
int g_completions = 0;
void CountFailure(const PelArg&) {
    ++g_failures;
}
void CountCompletion(const PelArg&) {
    ++g_completions;
}

// Adds to the common fixture the end-of-race counters and two ways to get going: a held key, as a
// player would, or a single posted event.
class RaceFlowTest : public RaceTest {
protected:
    void SetUp() override {
        RaceTest::SetUp();
        // The counters live outside the fixture, so without this reset a test would inherit the
        // counts of the one before it.
        g_failures = g_completions = 0;
    }
    // Only tests that call this see the counters move. The registration belongs after the engine
    // is set up, and a test that makes a new engine calls it again.
    void Listen() {
        OrnEvents::Instance().AddAction(OrnGameConfig::N_GameFailure, &CountFailure);
        OrnEvents::Instance().AddAction(OrnGameConfig::N_GameComplete, &CountCompletion);
    }
    // Full throttle on the keyboard until the race ends or the time runs out; the frames run.
    int DriveToTheEnd(float seconds = 120) {
        Input::PressKey(KeyCode::UpArrow);
        int frames = 0;
        // The limit is in frames at 60 a second, so the default 120 s allows 7200 frames and a car
        // that gets stuck cannot hang the test.
        while (frames < static_cast<int>(seconds * 60)) {
            engine->RunFrames(1);
            ++frames;
            // isStartGame is false before the start as well as after the end. Skipping the first
            // 60 frames gives the key time to start the race, so that the waiting state is not
            // taken for a finish.
            if (frames > 60 && gc() && !gc()->isStartGame)
                break;
        }
        // A key stays down until it is released, so leaving it pressed would carry full throttle
        // into whatever the test does next.
        Input::ReleaseKey(KeyCode::UpArrow);
        return frames;
    }
    // Starts the race without the keyboard: a throttle of 1 is above the 0.5 that has to be
    // exceeded, and one frame then runs with the race on.
    void StartRace() {
        OrnEvents::Instance().PostEvent(OrnGameConfig::N_CarOil, 1.0f);
        engine->RunFrames(1);
    }
    std::string ReplayPath() const { return gc()->carManager->CurLvReplayJsonPath(); }
};
} // namespace

TEST_F(RaceFlowTest, BeforeTheFirstInputNothingMovesAndTheClockReadsZero) {
    StartLevel(1, 1);
    ASSERT_NE(car(), nullptr);
    const Vector3 start = car()->CarPosition();
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_CarRotationForce, 1.0f); // rotation alone starts nothing
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_CarOil, 0.5f);           // nor a throttle of exactly 0.5
    // A released brake is no start either; a pressed one is, as the next test shows.
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_CarBrake, false);
    engine->RunFrames(120);
    EXPECT_FALSE(gc()->isStartGame);
    // Physics stands still until the start, so gravity cannot settle the car and its height can be
    // compared exactly below.
    EXPECT_FALSE(Physics::autoSimulation);
    EXPECT_EQ(gc()->gameTime, 0.0f);
    EXPECT_EQ(car()->CarPosition().y, start.y);
    EXPECT_EQ(car()->Speed(), 0.0f);
    EXPECT_EQ(gc()->starNumber, 0);
    // Just over the threshold. No frame runs between this post and the checks, so the start has to
    // happen inside the event's handler.
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_CarOil, 0.51f);
    EXPECT_TRUE(gc()->isStartGame);
    EXPECT_TRUE(Physics::autoSimulation);
    ASSERT_EQ(analytics->events.back().name, "Level_Start");
}

TEST_F(RaceFlowTest, InputOfTheWrongTypeChangesNothing) {
    StartLevel(1, 1);
    auto& bus = OrnEvents::Instance();
    bus.PostEvent(OrnGameConfig::N_CarOil, true);
    bus.PostEvent(OrnGameConfig::N_CarBrake, 1.0f);
    // An argument holding no value at all, as opposed to one of the wrong type.
    bus.PostEvent(OrnGameConfig::N_CarRotationForce, PelArg{});
    EXPECT_FALSE(gc()->isStartGame);
    // A handler that converted true to a throttle of 1 would have changed this and started the
    // race.
    EXPECT_EQ(car()->inputVertical, 0.0f);
    EXPECT_TRUE(Debug::HasLine("CarManager: N_CarOil needs a float"));
    EXPECT_TRUE(Debug::HasLine("CarManager: N_CarBrake needs a bool"));
    bus.PostEvent(OrnGameConfig::N_CarBrake, true); // a brake press starts the race
    EXPECT_TRUE(gc()->isStartGame);
}

TEST_F(RaceFlowTest, FullThrottleFinishesTheFirstLevelAndSavesItsRecords) {
    StartLevel(1, 1);
    Listen();
    DriveToTheEnd();
    ASSERT_EQ(g_completions, 1);
    EXPECT_EQ(g_failures, 0);
    // Finishing stops the simulation, whereas a failure leaves it running for the wreck.
    EXPECT_FALSE(Physics::autoSimulation);
    ASSERT_TRUE(gc()->gameOverUI && gc()->gameOverUI->gameObject()->activeSelf());
    EXPECT_FALSE(gc()->battleUI->gameObject()->activeSelf());
    const int stars = gc()->starNumber;
    EXPECT_EQ(stars, 3) << "full throttle on 1-1 picks up every star";

    // The clock counts physics steps; the recording holds one sample a step.
    const auto& samples = gc()->carManager->replayDatas;
    const float clock = gc()->gameTime;
    // The clock is compared with a tolerance because adding a step many times in floats drifts
    // slightly from one multiplication.
    EXPECT_NEAR(clock, static_cast<float>(samples.size()) * Time::fixedDeltaTime(), 1e-3f);
    JSONParseResult file = JSONBinary::LoadFile(ReplayPath());
    ASSERT_TRUE(file.ok()) << file.error;
    EXPECT_EQ(file.node.Count(), 3);
    EXPECT_EQ(file.node.KeyAt(0), "CarID");
    EXPECT_EQ(file.node["CarID"].AsInt(), 6);
    ASSERT_EQ(file.node["PosData"].Count(), static_cast<int>(samples.size()));
    // Eight values a sample: three of position, three of rotation, the time and showTail.
    EXPECT_EQ(file.node["PosData"][0].Count(), 8);
    EXPECT_FLOAT_EQ(file.node["GameTime"].AsFloat(), clock);
    EXPECT_TRUE(Debug::HasLine("保存记录~~~~"));

    // The records of the level and the totals.
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::Star(1, 1), 0), 3);
    // The totals equal this level's own figures because no other level has been completed in this
    // test's data.
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::TotalStarNum, 0), 3);
    EXPECT_NEAR(PlayerPrefs::GetFloat("1-1bestTime", 0), clock, 1e-4f);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::LvComplete(1, 1), 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::TotalCompleteLvNum, 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::UnlockLevel(1, 2), 0), 1);
    // The expected grade is worked out from the measured clock, so new medal limits in the map do
    // not break this test.
    const int grade = gc()->groundManager->GetMapInfo()->GetMedalLevel(clock);
    // The default of -1 keeps a missing key from passing as grade 0.
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::Medal(1, 1), -1), grade);
    std::printf("[figure] 1-1 full throttle: %.2f s, %d stars, grade %d, %zu samples\n", clock, stars, grade,
                samples.size());
}

TEST_F(RaceFlowTest, TheNextRunRacesTheGhostOnItsOwnRoadExactlyOnItsRecording) {
    StartLevel(1, 1);
    DriveToTheEnd();
    ASSERT_FALSE(gc()->isFailed);
    // A copy and not a reference: the recording has to outlive this car manager, which goes when
    // the engine is replaced.
    std::vector<ReplayData> recorded = gc()->carManager->replayDatas;
    ASSERT_FALSE(recorded.empty());

    // Only what was saved to disk carries over, so the ghost below must come from the replay file
    // of the first run.
    NewEngine();
    StartLevel(1, 1);
    CarManager* cm = gc()->carManager.Get();
    ASSERT_TRUE(cm->isUserReplayExists);
    ASSERT_TRUE(cm->carReplay);
    GroundManager* ground = gc()->groundManager.Get();
    ASSERT_TRUE(ground->secondRoad);
    EXPECT_FLOAT_EQ(ground->secondRoad->transform()->position().x, -6.0f);
    // The argument true includes inactive objects. Without it the hidden stars would not be listed
    // and the loop would check nothing.
    for (StarCon* s : ground->secondRoad->GetComponentsInChildren<StarCon>(true))
        EXPECT_FALSE(s->gameObject()->activeSelf());
    // The ghost's road has a finish of its own, which must not end the player's race.
    EXPECT_FALSE(ground->secondRoad->GetComponentInChildren<FinishPointCon>(true)->isEnableTrigger);
    EXPECT_TRUE(ground->firstRoad->GetComponentInChildren<FinishPointCon>(true)->isFirstRoad);
    EXPECT_EQ(cm->carReplay->gameObject()->layer(), LayerMask::NameToLayer("Ghost"));

    StartRace();
    // The event gave the throttle once; the held key keeps the car driving while the ghost is
    // followed.
    Input::PressKey(KeyCode::UpArrow);
    Transform* ghost = cm->carReplay->transform();
    int checked = 0;
    for (int step = 0; step < 600 && gc()->isStartGame; ++step) {
        engine->RunFrames(1);
        const int shown = cm->oldReplayIndex; // the cursor has moved past the sample it showed, or holds it
        // Guards the index shown - 1 used below, which would wrap to a huge number at 0.
        ASSERT_GE(shown, 1);
        const Vector3 p = ghost->position();
        // The ghost stands on the sample of its cursor or the one before, moved 6 toward -x.
        const Vector3 a = recorded[static_cast<size_t>(shown - 1)].pos - Vector3(6, 0, 0);
        // The cursor can equal the number of samples once the recording has run out. With 500
        // samples and a cursor of 500, both a and b then use sample 499.
        const Vector3 b =
            recorded[static_cast<size_t>(std::min<int>(shown, static_cast<int>(recorded.size()) - 1))].pos -
            Vector3(6, 0, 0);
        const bool onA = (p - a).magnitude() < 1e-4f, onB = (p - b).magnitude() < 1e-4f;
        EXPECT_TRUE(onA || onB) << "step " << step << " ghost at " << p.z;
        ++checked;
    }
    // The loop ends early if the race does, so this makes sure that enough steps were compared to
    // mean something.
    EXPECT_GT(checked, 100);
}

TEST_F(RaceFlowTest, AFasterFinishReplacesTheReplayAndAnEqualOrSlowerOneKeepsIt) {
    struct Case {
        float stored, finish;
        bool replaced;
    };
    // A clock the file rounds up when it stores it: the same step count again is a tie, not a record.
    // (Past five seconds: a stored time shorter than any car can drive the level is no replay at all.)
    float roundsUp = 0;
    for (float t = 300 * Time::fixedDeltaTime(); roundsUp == 0 && t < 100;) {
        t += Time::fixedDeltaTime();
        if (JSONNode::Float(t).AsFloat() > t)
            roundsUp = t;
    }
    ASSERT_GT(roundsUp, 0.0f);
    const float storedRoundsUp = JSONNode::Float(roundsUp).AsFloat();
    for (const Case c : {Case{20.0f, 25.0f, false}, Case{20.0f, 20.0f, false}, Case{20.0f, 19.9833f, true},
                         Case{storedRoundsUp, roundsUp, false}}) {
        NewEngine();
        Debug::ClearLines();
        GameData::Instance().battleSmallLv = 1;
        const std::string path = CarManager::FilePath() + "Replay_1_1.json";
        JSONNode old = JSONNode::Object();
        old.Add("CarID", JSONNode::Int(6));
        JSONNode samples = JSONNode::Array();
        JSONNode s = JSONNode::Object();
        for (const char* k : {"pos_x", "pos_y", "pos_z", "rot_x", "rot_y", "rot_z", "time"})
            s.Add(k, JSONNode::Float(0));
        s.Add("showTail", JSONNode::Bool(false));
        samples.Append(s);
        old.Add("PosData", samples);
        old.Add("GameTime", JSONNode::Float(c.stored));
        std::string error;
        ASSERT_TRUE(JSONBinary::SaveFile(path, old, &error)) << error;

        StartLevel(1, 1);
        ASSERT_TRUE(gc()->carManager->isUserReplayExists);
        StartRace();
        engine->RunFrames(5);
        gc()->gameTime = c.finish;
        gc()->GameComplete();
        const JSONParseResult now = JSONBinary::LoadFile(path);
        ASSERT_TRUE(now.ok());
        // The old file holds one sample; this run recorded several.
        EXPECT_EQ(now.node["PosData"].Count() > 1, c.replaced) << c.finish;
        EXPECT_EQ(Debug::HasLine("新的记录~~~~"), c.replaced) << c.finish;
    }
}

// The finish frame waits for no disk: it hands the records, then the replay, then the inputs that
// drove it to the writer thread (a kill between them must never leave a ghost the records do not
// know), and the results screen is told once all are on disk.
TEST_F(RaceFlowTest, TheFinishQueuesTheRecordsBeforeTheReplayAndTheResultsScreenHearsWhenTheyAreSafe) {
    StartLevel(1, 1);
    StartRace();
    engine->RunFrames(30);
    SavesOnDisk(); // what the race saved so far is out of the way
    SaveWriter::SetHeld(true);
    gc()->GameComplete();
    engine->RunFrames(3);
    GameOverUICon* results = gc()->gameOverUI.Get();
    ASSERT_NE(results, nullptr);
    const std::vector<std::string> line = SaveWriter::PendingFiles();
    SaveWriter::SetHeld(false);
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[0], dataDir + "/prefs.json");
    EXPECT_EQ(line[1], ReplayPath());
    EXPECT_EQ(line[2], dataDir + "/Editor/Replay/Replay_1_1.inputs") << "the inputs that drove it, after it";
    EXPECT_FALSE(results->savesSafe) << "nothing is on disk yet";
    EXPECT_FALSE(Debug::HasLine("Results: the run is saved"));

    SavesOnDisk();
    engine->RunFrames(1);
    EXPECT_TRUE(results->savesSafe);
    EXPECT_TRUE(Debug::HasLine("Results: the run is saved"));
    EXPECT_TRUE(JSONBinary::LoadFile(ReplayPath()).ok());
}

// The marker that points out the player's car stands until the race starts, then goes.
TEST_F(RaceFlowTest, TheYouMarkerShowsUntilTheStartAndHidesWhenTheRaceStarts) {
    StartLevel(1, 1);
    GameObject* marker = gc()->carManager->tipIsYou.Get();
    ASSERT_NE(marker, nullptr);
    engine->RunFrames(30);
    EXPECT_TRUE(marker->activeInHierarchy()) << "waiting: it points the car out";
    StartRace();
    EXPECT_FALSE(marker->activeInHierarchy());
    engine->RunFrames(30);
    EXPECT_FALSE(marker->activeInHierarchy());
}

// Leaving a race scene (a retry reloads it directly, without the clearing scene) has the engine
// release what nothing holds any more.
TEST_F(RaceFlowTest, WhenARaceSceneEndsUnusedAssetsAreReleased) {
    StartLevel(1, 1);
    std::weak_ptr<TextAsset> unused = Resources::Load<TextAsset>("Content/Chapters");
    ASSERT_FALSE(unused.expired()) << "held by the cache only";
    gc()->ReplayGame();
    engine->RunFrames(2);
    ASSERT_NE(gc(), nullptr) << "the race scene is back";
    EXPECT_TRUE(unused.expired());
}

TEST_F(RaceFlowTest, AShippedReplayRacesWhenThePlayerHasNoneAndTheRunIsSavedEvenWhenSlower) {
    const std::string streaming = dataDir + "/shipped";
    Application::SetDataPath(streaming);
    JSONNode shipped = JSONNode::Object();
    shipped.Add("CarID", JSONNode::Int(6));
    JSONNode samples = JSONNode::Array();
    JSONNode s = JSONNode::Object();
    s.Add("pos_z", JSONNode::Float(10));
    samples.Append(s);
    shipped.Add("PosData", samples);
    shipped.Add("GameTime", JSONNode::Float(5.0f));
    std::string error;
    ASSERT_TRUE(JSONBinary::SaveFile(CarManager::DefaultFilePath() + "Replay_1_1.json", shipped, &error))
        << error;

    StartLevel(1, 1);
    CarManager* cm = gc()->carManager.Get();
    EXPECT_FALSE(cm->isUserReplayExists);
    EXPECT_TRUE(cm->isReplayExists);
    ASSERT_TRUE(cm->carReplay);
    StartRace();
    engine->RunFrames(3); // past its only sample the ghost freezes there
    EXPECT_TRUE(cm->carReplay->isFinish);
    EXPECT_FLOAT_EQ(cm->carReplay->transform()->position().z, 10.0f);
    gc()->gameTime = 50; // far slower than the shipped 5 s
    gc()->GameComplete();
    EXPECT_TRUE(Debug::HasLine("保存记录~~~~"));
    SavesOnDisk();
    EXPECT_TRUE(std::filesystem::exists(cm->CurLvReplayJsonPath()));
    EXPECT_FLOAT_EQ(
        JSONBinary::LoadFile(CarManager::DefaultFilePath() + "Replay_1_1.json").node["GameTime"].AsFloat(),
        5.0f);
}

// The race started from the keyboard (the HUD samples it inside a physics step): every step
// that moves the car is on the clock and in the recording, the first one included.
TEST_F(RaceFlowTest, AKeyboardStartCountsEveryPhysicsStepOnTheClockAndInTheRecording) {
    StartLevel(1, 1);
    auto* physics = engine->FindModule<PhysicsModule>();
    ASSERT_NE(physics, nullptr);
    // Taken after the level has loaded, so that the difference covers only the steps of the drive.
    const uint64_t before = physics->stepCount();
    DriveToTheEnd();
    ASSERT_FALSE(gc()->isStartGame);
    ASSERT_FALSE(gc()->isFailed);
    const uint64_t steps = physics->stepCount() - before;
    const auto& samples = gc()->carManager->replayDatas;
    // Exact on purpose: one step missed at the start or recorded twice at the finish would show
    // here.
    EXPECT_EQ(samples.size(), steps);
    EXPECT_NEAR(gc()->gameTime, static_cast<float>(steps) * Time::fixedDeltaTime(), 1e-3f);
    ASSERT_FALSE(samples.empty());
    // The first sample is taken one step into the race, like every later one.
    EXPECT_NEAR(samples.front().time, Time::fixedDeltaTime(), 1e-6f);
}

// Finishing times a replay file can hold that no run could ever beat: such a file is no best run.
TEST_F(RaceFlowTest, AReplayWithoutAUsableGameTimeCountsAsAbsent) {
    struct Case {
        const char* label;
        JSONNode gameTime; // None: the key is left out
    };
    // Any less-than comparison with NaN is false, so no finish could ever count as faster than
    // that one.
    const Case cases[] = {{"missing", JSONNode()},
                          {"zero", JSONNode::Float(0)},
                          {"negative", JSONNode::Float(-3.5f)},
                          {"nan", JSONNode::Float(std::nanf(""))},
                          {"text", JSONNode::String("fast")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        NewEngine();
        GameData::Instance().battleSmallLv = 1;
        JSONNode file = JSONNode::Object();
        file.Add("CarID", JSONNode::Int(6));
        JSONNode samples = JSONNode::Array();
        JSONNode sample = JSONNode::Object();
        sample.Add("pos_z", JSONNode::Float(10));
        samples.Append(sample);
        file.Add("PosData", samples);
        if (c.gameTime.type() != JSONNode::Type::None)
            file.Add("GameTime", c.gameTime);
        std::string error;
        ASSERT_TRUE(JSONBinary::SaveFile(CarManager::FilePath() + "Replay_1_1.json", file, &error)) << error;
        StartLevel(1, 1);
        EXPECT_FALSE(gc()->carManager->isUserReplayExists);
        // The level's shipped ghost may run instead, never the unusable file's one sample.
        EXPECT_NE(gc()->carManager->oldReplayDatas.size(), 1u);
        StartRace();
        engine->RunFrames(3);
        // Finishes after three frames, well away from the finish point, since only the saving
        // matters here.
        gc()->GameComplete();
        EXPECT_GT(JSONBinary::LoadFile(ReplayPath()).node["PosData"].Count(), 1) << "the finish replaces it";
    }
}

// A replay must be a run that could have happened on the level, or a ghost no one can beat would
// be kept for ever: a finishing time of 0.001 s, NaN positions, a clock running backwards, a car
// jumping across the level in a step, a run off the level or away from its start all count as
// absent; a run that could have happened races as the ghost.
TEST_F(RaceFlowTest, AReplayThatCannotHaveHappenedOnTheLevelCountsAsAbsent) {
    constexpr int kSteps = 600;
    const float dt = Time::fixedDeltaTime();
    struct Case {
        const char* label;
        void (*spoil)(std::vector<std::array<float, 4>>& samples, float& gameTime); // {y, z, time, x}
        bool used;
    };
    const Case cases[] = {
        {"a run that could have happened", [](std::vector<std::array<float, 4>>&, float&) {}, true},
        {"finished in 0.001 s", [](std::vector<std::array<float, 4>>&, float& t) { t = 0.001f; }, false},
        {"a NaN position", [](std::vector<std::array<float, 4>>& s, float&) { s[100][0] = std::nanf(""); },
         false},
        {"the clock runs backwards", [](std::vector<std::array<float, 4>>& s, float&) { s[200][2] = 0.5f; },
         false},
        {"a jump across the level", [](std::vector<std::array<float, 4>>& s, float&) { s[300][1] += 60; },
         false},
        {"off the level",
         [](std::vector<std::array<float, 4>>& s, float&) {
             for (auto& p : s)
                 p[3] = 500;
         },
         false},
        {"away from the start",
         [](std::vector<std::array<float, 4>>& s, float&) {
             for (auto& p : s)
                 p[1] += 100;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        NewEngine();
        Debug::ClearLines();
        GameData::Instance().battleSmallLv = 1;
        std::vector<std::array<float, 4>> run;
        for (int i = 0; i < kSteps; ++i)
            run.push_back({1.4f, 4.0f + 0.3f * static_cast<float>(i), static_cast<float>(i + 1) * dt, 0.0f});
        float gameTime = kSteps * dt;
        c.spoil(run, gameTime);
        JSONNode file = JSONNode::Object();
        file.Add("CarID", JSONNode::Int(6));
        JSONNode samples = JSONNode::Array();
        for (const auto& p : run) {
            JSONNode sample = JSONNode::Object();
            sample.Add("pos_x", JSONNode::Float(p[3]));
            sample.Add("pos_y", JSONNode::Float(p[0]));
            sample.Add("pos_z", JSONNode::Float(p[1]));
            sample.Add("time", JSONNode::Float(p[2]));
            samples.Append(sample);
        }
        file.Add("PosData", samples);
        file.Add("GameTime", JSONNode::Float(gameTime));
        std::string error;
        ASSERT_TRUE(JSONBinary::SaveFile(CarManager::FilePath() + "Replay_1_1.json", file, &error)) << error;
        StartLevel(1, 1);
        EXPECT_EQ(gc()->carManager->isUserReplayExists, c.used);
        EXPECT_EQ(Debug::HasLineContaining("CarManager: replay not used"), !c.used);
        EXPECT_EQ(gc()->carManager->oldReplayDatas.size() == kSteps, c.used);
    }
}

TEST_F(RaceFlowTest, ADamagedReplayCountsAsAbsent) {
    // A file stream does not create folders, so the replay folder has to exist before the bytes
    // are written.
    std::filesystem::create_directories(CarManager::FilePath());
    for (const char* bytes : {"\x02\x03\x00", "\x09", ""}) {
        NewEngine();
        { std::ofstream(CarManager::FilePath() + "Replay_1_1.json", std::ios::binary) << bytes; }
        StartLevel(1, 1);
        EXPECT_FALSE(gc()->carManager->isUserReplayExists);
        // What runs is the level's shipped ghost, when it has one, and nothing else.
        const bool shipped = std::filesystem::exists(gc()->carManager->DefaultLvReplayJsonPath());
        // The replay flag, the ghost and its road must agree. Comparing them with the file's
        // presence lets the test hold whether or not the level ships a ghost.
        EXPECT_EQ(gc()->carManager->isReplayExists, shipped);
        EXPECT_EQ(static_cast<bool>(gc()->carManager->carReplay), shipped);
        EXPECT_EQ(static_cast<bool>(gc()->groundManager->secondRoad), shipped);
    }
}

TEST_F(RaceFlowTest, FallingOffTheWorldFailsOnceAndSilently) {
    StartLevel(1, 1);
    Listen();
    StartRace();
    // Puts the car below the road. It goes on falling through the 30 frames, yet the failure must
    // be counted once.
    car()->body()->SetPosition(Vector3(0, -10, 50));
    engine->RunFrames(30);
    EXPECT_EQ(g_failures, 1);
    EXPECT_TRUE(gc()->isFailed);
    EXPECT_TRUE(gc()->failureUICon->gameObject()->activeSelf());
    EXPECT_EQ(OrnAudioManager::Instance()->audioSource->oneShotsPlaying(), 0)
        << "a fall makes no break sound";
    EXPECT_TRUE(Physics::autoSimulation); // the wreck goes on falling
    EXPECT_EQ(analytics->events.back().name, "Level_Failure");
}

// Each piece of a broken car flies away from the body's centre: its velocity points from the
// centre to the piece (in the race's plane), not merely somewhere.
TEST_F(RaceFlowTest, CrashDebrisFliesOutwardFromTheBody) {
    StartLevel(1, 1); // not started: no physics step changes the velocities meanwhile
    RoleCollision* body = car()->GetComponentInChildren<RoleCollision>(true);
    ASSERT_NE(body, nullptr);
    const Vector3 center = body->transform()->position();
    auto* ground = GameObject::Create("Ground")->AddComponent<BoxCollider>();
    body->OnTriggerEnter(*ground); // the body meets the ground
    int checked = 0;
    Transform* carRoot = car()->transform();
    for (int i = 0; i < carRoot->childCount(); ++i) {
        GameObject* go = carRoot->GetChild(i)->gameObject();
        Rigidbody* piece = go->GetComponent<Rigidbody>();
        if (go->layer() != LayerMask::NameToLayer("CarBoom") || piece == nullptr)
            continue;
        const Vector3 out = piece->transform()->position() - center;
        const Vector3 inPlane(0, out.y, out.z);
        if (inPlane.magnitude() < 1e-3f)
            continue; // a piece at the very centre has no outward direction
        const Vector3 v = piece->velocity();
        EXPECT_GT(Vector3::Dot(v, inPlane), 0.0f) << piece->gameObject()->name();
        EXPECT_NEAR(Vector3::Angle(v, inPlane), 0.0f, 1.0f) << piece->gameObject()->name();
        ++checked;
    }
    EXPECT_GT(checked, 2);
}

TEST_F(RaceFlowTest, ABodyCrashBreaksTheCarIntoDebrisThatMovesOnlyInYAndZ) {
    StartLevel(1, 1);
    Listen();
    // GameData keeps a running count, so the test compares with the value before the crash and not
    // with 0.
    const int crashesBefore = GameData::Instance().failureForCollision;
    StartRace();
    // Upside down onto the flat start: the roof meets the road.
    const Vector3 p = car()->CarPosition();
    // Half a turn about x, the axis the car pitches around, which keeps it in the plane it drives
    // in.
    car()->body()->SetRotation(Quaternion::Euler(180, 0, 0));
    car()->body()->SetPosition(p + Vector3(0, 0.3f, 0));
    Transform* carRoot = car()->transform();
    engine->RunFrames(20);
    EXPECT_EQ(g_failures, 1);
    EXPECT_EQ(GameData::Instance().failureForCollision, crashesBefore + 1);
    EXPECT_EQ(OrnAudioManager::Instance()->audioSource->oneShotsPlaying(), 1) << "the break sound";
    const int carBoom = LayerMask::NameToLayer("CarBoom");
    int pieces = 0;
    for (int i = 0; i < carRoot->childCount(); ++i) {
        GameObject* go = carRoot->GetChild(i)->gameObject();
        // The debris is told from the car's other children by its layer alone.
        if (go->layer() != carBoom)
            continue;
        Rigidbody* rb = go->GetComponent<Rigidbody>();
        ASSERT_NE(rb, nullptr);
        EXPECT_EQ(rb->mass, 30.0f);
        // Exactly zero, not merely small: a piece must not drift sideways off the track's plane.
        EXPECT_EQ(rb->velocity().x, 0.0f);
        ++pieces;
    }
    // Keeps the loop from passing when it found no debris at all.
    EXPECT_GE(pieces, 2);
    EXPECT_FALSE(carRoot->Find("Body")->gameObject()->activeSelf());
}

TEST_F(RaceFlowTest, AFinishReachedAfterACrashIsNoCompletion) {
    StartLevel(1, 1);
    StartRace();
    // Posting the collision skips the physics of a crash, so the race has failed by the time the
    // finish event comes.
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_CarCollisionGround);
    ASSERT_TRUE(gc()->isFailed);
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_GameComplete);
    EXPECT_FALSE(gc()->gameOverUI->gameObject()->activeSelf());
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::LvComplete(1, 1)));
    EXPECT_FALSE(std::filesystem::exists(gc()->carManager->CurLvReplayJsonPath()));
}

TEST_F(RaceFlowTest, APauseAddsNothingToTheClockAndLeavingItRestoresTime) {
    StartLevel(1, 1);
    StartRace();
    Input::PressKey(KeyCode::UpArrow);
    engine->RunFrames(30);
    gc()->battleUI->OnClickPauseBtn();
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(gc()->pauseUICon->gameObject()->activeSelf());
    const float clock = gc()->gameTime;
    const Vector3 pos = car()->CarPosition();
    // Five seconds of frames pass at time scale 0; clock and position are compared exactly because
    // no step may run.
    engine->RunFrames(300);
    EXPECT_EQ(gc()->gameTime, clock);
    EXPECT_EQ(car()->CarPosition().z, pos.z);
    gc()->pauseUICon->OnClickContinueBtn();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    engine->RunFrames(2);
    EXPECT_GT(gc()->gameTime, clock);

    // Paused again, then home: the menu runs at full speed.
    gc()->battleUI->OnClickPauseBtn();
    gc()->pauseUICon->OnClickBackMainBtn();
    // The menu scene needs a few frames to load before its objects can be found.
    engine->RunFrames(5);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // The menu came back on the chapter's level grid and consumed the flag.
    GameObject* grid = UIModule::FindObject("LevelUI/SmallLevel");
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->activeInHierarchy());
    EXPECT_FALSE(GameData::Instance().isShowSmallLevelUI);
}

TEST_F(RaceFlowTest, CompletionUnlocksTheNextLevelButNotAfterTheLast) {
    StartLevel(1, 7);
    gc()->GameComplete();
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::UnlockLevel(1, 8), 0), 1);
    StartLevel(1, 8);
    gc()->GameComplete();
    // HasKey and not a value of 0: nothing may be written for a ninth level, which the chapter
    // does not have.
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::UnlockLevel(1, 9)));
}

TEST_F(RaceFlowTest, ChapterOneLevelTwoAsksForARatingOnce) {
    for (int run = 0; run < 2; ++run) {
        StartLevel(1, 2);
        // Drops the events of loading the level, so that the names gathered below are those of the
        // completion alone.
        analytics->events.clear();
        gc()->GameComplete();
        // The calls are not cleared between runs, so a count of 1 after the second run means that
        // it did not ask again.
        const bool asked = std::count(os->calls.begin(), os->calls.end(), "RequestInAppReview") == 1;
        EXPECT_TRUE(asked);
        std::vector<std::string> names;
        for (const auto& e : analytics->events)
            names.push_back(e.name);
        if (run == 0)
            EXPECT_EQ(names, (std::vector<std::string>{"Show_Review", "Level_Complete"}));
        else
            EXPECT_EQ(names, (std::vector<std::string>{"Level_Complete"}));
    }
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::UserEvalution, 0), 1);
}

TEST_F(RaceFlowTest, ReplayGameReloadsTheLevelWithTheSameCar) {
    StartLevel(1, 3, 6);
    StartRace();
    engine->RunFrames(10);
    gc()->ReplayGame();
    // The reload takes effect over the next frames, so gc() and car() are read again only
    // afterwards.
    engine->RunFrames(3);
    EXPECT_EQ(gc()->gameTime, 0.0f);
    EXPECT_EQ(gc()->starNumber, 0);
    EXPECT_FALSE(gc()->isStartGame);
    EXPECT_EQ(GameData::Instance().battleSmallLv, 3);
    ASSERT_NE(car(), nullptr);
}

TEST_F(RaceFlowTest, TheSameRaceRunTwiceIsTheSameBitForBit) {
    // Every frame's car state and clock, then the saved replay's bytes: two fresh processes on an
    // empty data folder, the same inputs, must agree exactly (ghosts and autopilots rely on it).
    auto run = [&](std::string& replayBytes) {
        engine.reset(); // its saves reach the disk before the folder goes
        std::filesystem::remove_all(dataDir);
        NewEngine();
        StartLevel(1, 1);
        Listen();
        std::vector<float> trace;
        Input::PressKey(KeyCode::UpArrow);
        for (int frame = 0; frame < 120 * 60; ++frame) {
            Input::SetAnalogAxis("Horizontal", frame % 120 < 10 ? 0.3f : 0.0f); // some pitch too
            engine->RunFrames(1);
            if (CarController* c = car()) {
                const Transform* t = c->transform();
                const Vector3 p = t->position();
                const Quaternion q = t->rotation();
                trace.insert(trace.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w, c->Speed(), gc()->gameTime});
            }
            if (frame > 60 && !gc()->isStartGame)
                break;
        }
        Input::ReleaseKey(KeyCode::UpArrow);
        Input::SetAnalogAxis("Horizontal", 0.0f);
        EXPECT_EQ(g_completions, 1) << "the run reaches the finish and saves its replay";
        g_completions = 0;
        SavesOnDisk();
        std::ifstream in(ReplayPath(), std::ios::binary);
        replayBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return trace;
    };
    std::string firstReplay, secondReplay;
    const std::vector<float> first = run(firstReplay);
    const std::vector<float> second = run(secondReplay);
    ASSERT_GT(first.size(), 600u * 9);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    EXPECT_FALSE(firstReplay.empty());
    EXPECT_TRUE(firstReplay == secondReplay);
}

TEST_F(RaceFlowTest, TheFinishSettlesOntoTheGround) {
    StartLevel(1, 1);
    engine->RunFrames(3);
    FinishPointCon* finish = gc()->groundManager->firstRoad->GetComponentInChildren<FinishPointCon>(true);
    ASSERT_NE(finish, nullptr);
    RaycastHit hit;
    const Vector3 p = finish->transform()->position();
    // The ray starts 5 above the finish and is 20 long, so it finds ground down to 15 below it.
    // The mask keeps the finish's own colliders from being hit unless they are on the Ground
    // layer.
    ASSERT_TRUE(Physics::Raycast(p + Vector3(0, 5, 0), Vector3::down, 20,
                                 1 << LayerMask::NameToLayer("Ground"), hit));
    EXPECT_NEAR(p.y, hit.point.y, 1e-3f);
    EXPECT_TRUE(finish->gameObject()->CompareTag("LevelFinish"));
}
