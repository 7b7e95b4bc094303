// Rules of the race that a plain run would not catch when broken: the medal grade of a finish,
// what a failure stops, how the ghost plays its recording back, the replay file's layout, the
// controller's clean-up and star sound, the map view and the background's start, and the
// post-processing switch.

#include "RaceFixture.h"

#include "foundation/OrnAudioManager.h"
#include "foundation/OrnEvents.h"
#include "foundation/PrefKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/JSONBinary.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcessLayer.h"
#include "race/BgCon.h"
#include "race/BgManager.h"
#include "race/CameraFllow.h"
#include "race/CarReplay.h"
#include "race/CarSound.h"
#include "race/GroundManager.h"
#include "race/MapInfo.h"
#include "screens/BattleUICon.h"
#include "screens/FailureUICon.h"
#include "screens/GameOverUICon.h"

#include <cmath>
#include <filesystem>
#include <vector>

namespace {

struct Sample {
    float z, rotX, time;
    bool tail;
};

class RaceRulesTest : public RaceTest {
protected:
    void StartRace() {
        OrnEvents::Instance().PostEvent(OrnGameConfig::N_CarOil, 1.0f);
        engine->RunFrames(1);
    }
    // A player's replay of 1-1 whose sample i stands at z = samples[i].z.
    void WriteReplay(const std::vector<Sample>& samples, float gameTime = 30.0f) {
        GameData::Instance().battleBigLv = 1;
        GameData::Instance().battleSmallLv = 1;
        JSONNode root = JSONNode::Object();
        root.Add("CarID", JSONNode::Int(6));
        JSONNode list = JSONNode::Array();
        for (const Sample& s : samples) {
            JSONNode o = JSONNode::Object();
            o.Add("pos_x", JSONNode::Float(0));
            o.Add("pos_y", JSONNode::Float(2));
            o.Add("pos_z", JSONNode::Float(s.z));
            o.Add("rot_x", JSONNode::Float(s.rotX));
            o.Add("rot_y", JSONNode::Float(0));
            o.Add("rot_z", JSONNode::Float(0));
            o.Add("showTail", JSONNode::Bool(s.tail));
            o.Add("time", JSONNode::Float(s.time));
            list.Append(o);
        }
        root.Add("PosData", list);
        root.Add("GameTime", JSONNode::Float(gameTime));
        std::string error;
        ASSERT_TRUE(JSONBinary::SaveFile(CarManager::FilePath() + "Replay_1_1.json", root, &error)) << error;
    }
    static int OneShots() { return OrnAudioManager::Instance()->audioSource->oneShotsPlaying(); }
};

} // namespace

// Level 1-1's limits L1 > L2 > L3 are the times of grades 1 to 3; only a run with all three stars
// gets a grade at all, and a time equal to a limit does not earn it.
TEST_F(RaceRulesTest, AFinishIsGradedByItsStarsAndItsTime) {
    StartLevel(1, 1);
    const std::vector<float> limits = gc()->groundManager->GetMapInfo()->levelTime;
    ASSERT_EQ(limits.size(), 3u);
    struct Case {
        int stars;
        float time;
        int storedGrade;
        bool medalShown;
    };
    const Case cases[] = {
        {3, limits[2] - 0.1f, 3, true}, {3, limits[2], 2, true},      {3, limits[1] - 0.01f, 2, true},
        {3, limits[0] - 0.1f, 1, true}, {3, limits[0], 0, true},      {2, limits[2] - 1, 0, false},
        {1, limits[2] - 1, 0, false},   {0, limits[2] - 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stars) + " stars in " + std::to_string(c.time) + " s");
        engine.reset(); // its saves reach the disk before the folder goes
        std::filesystem::remove_all(dataDir);
        NewEngine();
        StartLevel(1, 1);
        StartRace();
        gc()->starNumber = c.stars;
        gc()->gameTime = c.time;
        gc()->GameComplete();
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::Medal(1, 1), 0), c.storedGrade);
        GameOverUICon* results = gc()->gameOverUI.Get();
        // A graded run shows its medal and hides the tip; an ungraded one shows the tip.
        EXPECT_EQ(results->medalTipObj->activeSelf(), !c.medalShown);
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::TotalGlodMedalNum, 0), c.storedGrade > 2 ? 1 : 0);
    }
}

// A failure freezes the ghost, stops the background and the camera, mutes the engine, shows the
// failure screen, and saves nothing of the run.
TEST_F(RaceRulesTest, AFailureStopsEverythingAndSavesNothing) {
    std::vector<Sample> samples;
    for (int i = 0; i < 600; ++i)
        samples.push_back({4.0f + 0.3f * static_cast<float>(i), 0, static_cast<float>(i + 1) / 60.0f, false});
    WriteReplay(samples);
    const auto replayBefore = JSONBinary::LoadFile(CarManager::FilePath() + "Replay_1_1.json").node;
    StartLevel(1, 1);
    CarManager* cm = gc()->carManager.Get();
    ASSERT_TRUE(cm->carReplay);
    StartRace();
    engine->RunFrames(60);
    CarSound* sound = car()->carSound.Get();
    ASSERT_NE(sound, nullptr);
    ASSERT_FALSE(sound->carAudioSource->mute);
    Transform* bgCamera = gc()->bgManager->bgCameraTran.Get();
    ASSERT_NE(bgCamera, nullptr);

    car()->body()->SetPosition(Vector3(0, -10, car()->CarPosition().z)); // off the world
    engine->RunFrames(1);
    ASSERT_TRUE(gc()->isFailed);
    const Vector3 ghostAt = cm->carReplay->transform()->position();
    const Vector3 bgAt = bgCamera->position();
    const Vector3 cameraAt = gc()->cameraFllow->transform()->position();
    const size_t recorded = cm->replayDatas.size();
    engine->RunFrames(60);

    EXPECT_TRUE(cm->carReplay->isFinish);
    EXPECT_EQ(cm->carReplay->transform()->position(), ghostAt) << "the ghost is frozen";
    EXPECT_EQ(bgCamera->position(), bgAt) << "the background stopped";
    EXPECT_FALSE(gc()->cameraFllow->isFollow);
    EXPECT_EQ(gc()->cameraFllow->transform()->position(), cameraAt)
        << "the camera stays where the car failed";
    EXPECT_LT(car()->CarPosition().y, -10.5f) << "while the wreck goes on falling";
    EXPECT_TRUE(sound->carAudioSource->mute);
    EXPECT_TRUE(gc()->failureUICon->gameObject()->activeSelf());
    EXPECT_FALSE(gc()->battleUI->gameObject()->activeSelf());
    EXPECT_EQ(cm->replayDatas.size(), recorded) << "recording stopped";
    EXPECT_FALSE(gc()->isStartGame);
    engine.reset(); // the process ends: whatever was to be saved is on disk now
    EXPECT_EQ(JSONBinary::LoadFile(CarManager::FilePath() + "Replay_1_1.json").node, replayBefore);
    NewEngine();
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::Star(1, 1)));
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::LvComplete(1, 1)));
    EXPECT_FALSE(PlayerPrefs::HasKey("1-1bestTime"));
}

// The ghost's cursor moves one sample a step; a step shows the sample just reached only when that
// sample's time is already past the clock, else it holds the one before. What it shows is the
// sample's position (moved onto its road), its rotation and its exhaust.
TEST_F(RaceRulesTest, TheGhostShowsItsSamplesByTheTimingRuleWithRotationAndExhaust) {
    struct Case {
        const char* label;
        float timeScale; // sample i is timed i × timeScale steps into the race
        int ahead;       // the step's sample index relative to the cursor: 0 new, -1 held
    };
    for (const Case c :
         {Case{"early samples: the new one shows", 0.5f, 0}, Case{"late samples: held", 2.0f, -1}}) {
        SCOPED_TRACE(c.label);
        engine.reset(); // its saves reach the disk before the folder goes
        std::filesystem::remove_all(dataDir);
        NewEngine();
        std::vector<Sample> samples;
        for (int i = 0; i < 40; ++i)
            samples.push_back({10.0f + static_cast<float>(i), static_cast<float>(i % 30),
                               static_cast<float>(i) * c.timeScale * Time::fixedDeltaTime(), i % 3 == 0});
        WriteReplay(samples);
        StartLevel(1, 1);
        CarManager* cm = gc()->carManager.Get();
        ASSERT_TRUE(cm->carReplay);
        Transform* ghost = cm->carReplay->transform();
        StartRace();
        for (int step = 0; step < 30; ++step) {
            const int index = cm->oldReplayIndex + c.ahead;
            ASSERT_GE(index, 0);
            const Sample& s = samples[static_cast<size_t>(index)];
            EXPECT_NEAR(ghost->position().z, s.z, 1e-4f) << "step " << step;
            EXPECT_NEAR(ghost->position().x, -6.0f, 1e-4f) << "on the ghost's road";
            EXPECT_NEAR(ghost->eulerAngles().x, s.rotX, 1e-2f) << "step " << step;
            EXPECT_EQ(cm->carReplay->isShowTail, s.tail) << "step " << step;
            engine->RunFrames(1);
        }
    }
}

// The timing rule's boundary: a sample timed exactly at the clock of its step is not yet past it,
// so that step still holds the sample before (the next sample shows only once the clock has passed
// its time, never a step early).
TEST_F(RaceRulesTest, AGhostSampleTimedExactlyAtTheClockIsHeldForThatStep) {
    // The clock as the car manager sees it, step by step: a recording holds exactly those values.
    StartLevel(1, 1);
    StartRace();
    engine->RunFrames(40);
    std::vector<float> clock;
    for (const ReplayData& d : gc()->carManager->replayDatas)
        clock.push_back(d.time);
    ASSERT_GE(clock.size(), 40u);

    engine.reset();
    std::filesystem::remove_all(dataDir);
    NewEngine();
    std::vector<Sample> samples;
    for (int i = 0; i <= 40; ++i)
        samples.push_back(
            {10.0f + static_cast<float>(i), 0.0f, static_cast<float>(i) * Time::fixedDeltaTime(), false});
    WriteReplay(samples);
    StartLevel(1, 1);
    CarManager* cm = gc()->carManager.Get();
    ASSERT_TRUE(cm->carReplay);
    // Sample k is timed at the very clock value the k-th step sees.
    cm->oldReplayDatas[0].time = 0;
    for (size_t k = 1; k < cm->oldReplayDatas.size() && k <= clock.size(); ++k)
        cm->oldReplayDatas[k].time = clock[k - 1];
    Transform* ghost = cm->carReplay->transform();
    StartRace();
    for (int step = 0; step < 30; ++step) {
        const int held = cm->oldReplayIndex - 1;
        ASSERT_GE(held, 0);
        EXPECT_NEAR(ghost->position().z, samples[static_cast<size_t>(held)].z, 1e-4f) << "step " << step;
        engine->RunFrames(1);
    }
}

// The replay file's layout as written: the root's keys "CarID", "PosData", "GameTime" and each
// sample's eight keys in their order, with showTail as the car's exhaust was at that step.
TEST_F(RaceRulesTest, TheReplayFileKeepsItsKeyOrderAndRecordsTheExhaust) {
    StartLevel(1, 1);
    Input::PressKey(KeyCode::UpArrow); // throttle on: the exhaust shows
    engine->RunFrames(20);
    Input::ReleaseKey(KeyCode::UpArrow); // released: the axis eases back and the exhaust stops
    engine->RunFrames(60);
    Input::PressKey(KeyCode::UpArrow);
    engine->RunFrames(20);
    Input::ReleaseKey(KeyCode::UpArrow);
    const std::vector<ReplayData> recorded = gc()->carManager->replayDatas;
    gc()->GameComplete();

    const JSONParseResult file = JSONBinary::LoadFile(gc()->carManager->CurLvReplayJsonPath());
    ASSERT_TRUE(file.ok()) << file.error;
    ASSERT_EQ(file.node.Count(), 3);
    EXPECT_EQ(file.node.KeyAt(0), "CarID");
    EXPECT_EQ(file.node.KeyAt(1), "PosData");
    EXPECT_EQ(file.node.KeyAt(2), "GameTime");
    const JSONNode& list = file.node["PosData"];
    ASSERT_EQ(list.Count(), static_cast<int>(recorded.size()));
    const char* keys[] = {"pos_x", "pos_y", "pos_z", "rot_x", "rot_y", "rot_z", "showTail", "time"};
    int shown = 0, hidden = 0;
    for (int i = 0; i < list.Count(); ++i) {
        const JSONNode& s = list[i];
        ASSERT_EQ(s.Count(), 8);
        for (int k = 0; k < 8; ++k)
            ASSERT_EQ(s.KeyAt(k), keys[k]) << "sample " << i;
        EXPECT_EQ(s["showTail"].AsBool(), recorded[static_cast<size_t>(i)].showTail) << "sample " << i;
        (recorded[static_cast<size_t>(i)].showTail ? shown : hidden) += 1;
    }
    EXPECT_GE(shown, 30);
    EXPECT_GE(hidden, 20);
}

// Leaving the race scene turns the physics simulation back on for what comes next, and a star
// picked up sounds E_Star.
TEST_F(RaceRulesTest, TheControllerRestoresPhysicsWhenItGoesAndAStarSounds) {
    StartLevel(1, 1);
    ASSERT_FALSE(Physics::autoSimulation);
    const int before = OneShots();
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_EatStar);
    EXPECT_EQ(gc()->starNumber, 1);
    EXPECT_EQ(OneShots(), before + 1);
    OrnAudioManager::Instance()->dicEffect.erase(std::string(OrnGameConfig::E_Star));
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_EatStar);
    EXPECT_TRUE(Debug::HasLineContaining("no effect clip named \"E_Star\""))
        << "the sound asked for is E_Star";

    engine->LoadSceneNow(OrnGameConfig::S_Main);
    engine->RunFrames(1);
    EXPECT_EQ(GameCon::Instance(), nullptr);
    EXPECT_TRUE(Physics::autoSimulation);
}

// The map view turns the camera to look along -x and eases its orthographic size from 5 toward
// the size that frames the level; the background camera starts where the car's start puts it.
TEST_F(RaceRulesTest, TheMapViewTurnsAndSizesTheCameraAndTheBackgroundStartsAtItsTarget) {
    Screen::SetSize(1280, 720);
    StartLevel(1, 1);
    CameraFllow* follow = gc()->cameraFllow.Get();
    Camera* cam = follow->GetComponent<Camera>();
    cam->orthographicSize = 17; // whatever it was, the view opens from 5
    follow->EnlargeMap();
    EXPECT_FLOAT_EQ(cam->orthographicSize, 5.0f);
    EXPECT_NEAR(Quaternion::Dot(follow->targetQua, Quaternion::Euler(0, -90, 0)), 1.0f, 1e-6f);
    const float target = follow->targetCameraSize;
    ASSERT_GT(target, 10.0f);
    engine->RunFrames(1);
    EXPECT_NEAR(cam->orthographicSize, 5.0f + (target - 5.0f) * 0.1f, 1e-3f);
    engine->RunFrames(200);
    EXPECT_NEAR(cam->orthographicSize, target, 1e-2f);
    EXPECT_NEAR(std::fabs(Quaternion::Dot(follow->transform()->rotation(), Quaternion::Euler(0, -90, 0))),
                1.0f, 1e-4f);

    // The background's start, worked out from the level and the scene's ranges.
    BgCon* bg = gc()->bgManager->bgCon.Get();
    const MapInfo* info = gc()->groundManager->GetMapInfo();
    const Vector3 p = car()->CarPosition();
    const float mapZ = info->maxZ - info->minZ, mapY = info->maxY - info->minY;
    const float rangeZ = bg->cameraMaxX - bg->cameraMinX, rangeY = bg->cameraMaxY - bg->cameraMinY;
    const float z = rangeZ < mapZ ? bg->cameraMinX + (p.z - info->minZ) / mapZ * 0.2f * rangeZ
                                  : bg->cameraMinX + 0.2f * (p.z - info->minZ);
    const float y = rangeY < mapY ? bg->cameraMinY + (p.y - info->minY) / mapY * 0.2f * rangeY
                                  : bg->cameraMinY + 0.2f * (p.y - info->minY);
    const Vector3 expected(0, std::clamp(y, bg->cameraMinY, bg->cameraMaxY),
                           std::clamp(z, bg->cameraMinX, bg->cameraMaxX));
    EXPECT_NEAR((gc()->bgManager->bgCameraTran->position() - expected).magnitude(), 0.0f, 1e-4f)
        << "before any step: placed at set-up";
}

// Post-processing in the race follows the player's switch; opening the in-race car screen turns
// the race's layers off and closing it on again, only while the switch is on.
TEST_F(RaceRulesTest, ThePostProcessingSwitchGovernsTheRaceAndTheCarScreen) {
    for (const bool anti : {true, false}) {
        SCOPED_TRACE(anti ? "switch on" : "switch off");
        NewEngine();
        GameData::Instance().isAnti = anti;
        StartLevel(1, 1);
        Component* raceLayer = gc()->postProcessLayer.Get();
        auto* cameraLayer = gc()->cameraFllow->GetComponent<PostProcessLayer>();
        ASSERT_NE(raceLayer, nullptr);
        ASSERT_NE(cameraLayer, nullptr);
        EXPECT_EQ(raceLayer->enabled(), anti);
        EXPECT_EQ(cameraLayer->enabled(), anti);
        OrnEvents::Instance().PostEvent(OrnGameConfig::N_ShowGameCarUI);
        EXPECT_FALSE(raceLayer->enabled());
        EXPECT_FALSE(cameraLayer->enabled());
        OrnEvents::Instance().PostEvent(OrnGameConfig::N_HideGameCarUI);
        EXPECT_EQ(raceLayer->enabled(), anti);
        EXPECT_EQ(cameraLayer->enabled(), anti);
        if (!anti) {
            // With the switch off the handlers leave the layers alone, even one turned on by hand.
            raceLayer->SetEnabled(true);
            OrnEvents::Instance().PostEvent(OrnGameConfig::N_ShowGameCarUI);
            EXPECT_TRUE(raceLayer->enabled());
        }
    }
}

// A crash has weight before the failure screen: a moment of slow motion with the camera shaking
// (the drawn picture only: between frames the camera stands where the car failed), then the
// screen. The race ended at the crash: the clock stopped there and no replay is written.
TEST_F(RaceRulesTest, ACrashSlowsTimeShakesThePictureThenFailsWithTheSameRules) {
    StartLevel(1, 1);
    StartRace();
    engine->RunFrames(30);
    const float before = gc()->gameTime;
    car()->body()->SetRotation(Quaternion::Euler(180, 0, 0));
    car()->body()->SetPosition(car()->CarPosition() + Vector3(0, 0.3f, 0));
    for (int i = 0; i < 30 && !gc()->isFailed; ++i)
        engine->RunFrames(1);
    ASSERT_TRUE(gc()->isFailed);
    const float stopped = gc()->gameTime;
    EXPECT_LT(stopped, before + 0.6f);
    EXPECT_FLOAT_EQ(Time::timeScale(), GameCon::kCrashTimeScale) << "slow motion at the crash";
    EXPECT_FALSE(gc()->failureUICon->gameObject()->activeSelf()) << "the screen waits for the slow motion";
    EXPECT_FALSE(gc()->battleUI->gameObject()->activeSelf());
    const Vector3 cameraAt = gc()->cameraFllow->transform()->position();
    engine->RunFrames(10);
    EXPECT_EQ(gc()->cameraFllow->transform()->position(), cameraAt) << "the shake moved the camera itself";
    engine->RunFrames(static_cast<int>(GameCon::kCrashSlowMotionSeconds * 60));
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(gc()->failureUICon->gameObject()->activeSelf());
    EXPECT_EQ(gc()->gameTime, stopped) << "the clock stopped at the crash";
    EXPECT_FALSE(gc()->isStartGame);
    engine.reset();
    EXPECT_FALSE(std::filesystem::exists(CarManager::FilePath() + "Replay_1_1.json"))
        << "a failed run is saved";
    NewEngine();
}
