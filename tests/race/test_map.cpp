// Stars, the finish and the level loader on the game's own maps, and what broken maps do.

#include "RaceFixture.h"

#include <algorithm>

#include "foundation/OrnEvents.h"
#include "foundation/PrefKeys.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "race/FinishPointCon.h"
#include "race/GroundManager.h"
#include "race/MapFinish.h"
#include "race/MapInfo.h"
#include "race/StarCon.h"

namespace {
// File-scope counters, because the event handlers below are free functions with no access to the
// fixture. SetUp zeroes them so that each test counts from nothing.
int g_stars = 0;
int g_finishes = 0;
void CountStar(const PelArg&) {
    ++g_stars;
}
void CountFinish(const PelArg&) {
    ++g_finishes;
}

class MapTest : public RaceTest {
protected:
    void SetUp() override {
        RaceTest::SetUp();
        g_stars = g_finishes = 0;
        StartLevel(1, 1);
        OrnEvents::Instance().AddAction(OrnGameConfig::N_EatStar, &CountStar);
        OrnEvents::Instance().AddAction(OrnGameConfig::N_GameComplete, &CountFinish);
        // The tests hand these two colliders straight to OnTriggerEnter, so no physical contact
        // has to be staged: role belongs to the car, other to a new object that has nothing to do
        // with it.
        role = car()->GetComponent<BoxCollider>();
        other = GameObject::Create("rock")->AddComponent<BoxCollider>();
    }
    Collider* role = nullptr;
    Collider* other = nullptr;
};
} // namespace

TEST_F(MapTest, AStarEnteredTwiceIsCollectedOnceAndOnlyByTheCar) {
    StarCon* star = gc()->groundManager->firstRoad->GetComponentInChildren<StarCon>();
    ASSERT_NE(star, nullptr);
    EXPECT_TRUE(star->gameObject()->CompareTag("LevelStar"));
    // The foreign collider goes first, while the star is still uncollected. After the car has
    // taken it, a count that stays put would prove nothing about who may collect.
    star->OnTriggerEnter(*other);
    EXPECT_EQ(g_stars, 0);
    star->OnTriggerEnter(*role);
    star->OnTriggerEnter(*role); // a second contact in the same step
    EXPECT_EQ(g_stars, 1);
    EXPECT_TRUE(star->isDestroy);
    // The handler has counted the event by the time OnTriggerEnter returns. The level's own
    // starNumber is read one frame later and must also show 1, not 2.
    engine->RunFrames(1);
    EXPECT_EQ(gc()->starNumber, 1);
}

TEST_F(MapTest, TheFinishFiresOnceForTheCarAndNeverWhenDisabled) {
    FinishPointCon* finish = gc()->groundManager->firstRoad->GetComponentInChildren<FinishPointCon>();
    ASSERT_NE(finish, nullptr);
    finish->OnTriggerEnter(*other);
    EXPECT_EQ(g_finishes, 0);
    // The car's contact while disabled must not use up the finish: the count stays 0 here, and the
    // same collider still fires it once the flag is back on.
    finish->isEnableTrigger = false;
    finish->OnTriggerEnter(*role);
    EXPECT_EQ(g_finishes, 0);
    finish->isEnableTrigger = true;
    finish->OnTriggerEnter(*role);
    finish->OnTriggerEnter(*role);
    EXPECT_EQ(g_finishes, 1);
    EXPECT_TRUE(finish->isFinish);
    // Asserted, not expected, because the next line dereferences it.
    ASSERT_TRUE(finish->mapFinish);
    EXPECT_TRUE(finish->mapFinish->effect_caidai->activeSelf());
}

// Content that cannot be raced is said so in one line, and the scene goes back to the menu's
// level grid instead of running a race with no road, no car or someone else's stars.
TEST_F(RaceTest, ALevelThatCannotBeRacedGoesBackToTheMenuWithOneMessage) {
    struct Case {
        int chapter, level, car;
        const char* reason;
    };
    // Each reason is a piece of text looked for in the log. Chapter 1 has eight levels, so 1-9 has
    // no map. The two startPosition rows leave the level along different axes, z at 100000 and x
    // at 40, and the last row fails on car 50 instead of on its map.
    const Case cases[] = {
        {1, 9, 6, "there is no level map \"MapObject/Map/Map1_9\""},
        {9, 1, 6, "the level map \"MapObject/Map/Map9_1\" has no MapInfo on its root"},
        {9, 2, 6, "holds 17 MapInfo records (a map that contains itself?)"},
        {9, 3, 6, "MapInfo.startPosition (0, 1.4, 100000) lies outside the level"},
        {9, 4, 6, "MapInfo.startPosition (40, 1.4, 4) lies outside the level"},
        {9, 5, 50, "the car template \"RoleCar/RoleCar50\" has no CarController on its root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Destroyed explicitly first: assigning the new engine directly would construct it while
        // the old one was still alive.
        engine.reset();
        EngineOptions o;
        o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
        o.generatedAssetsPaths = {GHOSTRIDGE_TEST_FIXTURES "/race"};
        o.dataPath = dataDir;
        o.openLogFile = false;
        engine = std::make_unique<Engine>(o);
        engine->AddModule(std::make_unique<InputModule>());
        engine->AddModule(std::make_unique<UIModule>());
        engine->AddModule(std::make_unique<PhysicsModule>());
        engine->AddModule(AudioModule::Create(AudioModule::Mode::Null));
        os = &RecordingOsBridge::InstallNew();
        GameData::Instance();
        // Emptied before the level starts, so that the count of exactly one message below covers
        // this case alone.
        Debug::ClearLines();
        StartLevel(c.chapter, c.level, c.car);
        // Stops as soon as the menu scene is active. If that never happens, the loop gives up
        // after 300 frames and the next check fails instead of the test hanging.
        for (int frame = 0; frame < 300 && engine->activeScene()->name() != std::string("Main"); ++frame)
            engine->RunFrames(1);
        EXPECT_EQ(engine->activeScene()->name(), std::string("Main"));
        EXPECT_TRUE(GameData::Instance().isShowSmallLevelUI);
        int lines = 0;
        // The comparison adds 1 for each matching line, however often the phrase occurs within it.
        for (const std::string& line : Debug::Lines())
            lines += line.find("cannot be raced") != std::string::npos;
        EXPECT_EQ(lines, 1);
        EXPECT_TRUE(Debug::HasLineContaining(c.reason));
        // For the first case this looks for "GameCon: level 1-9 cannot be raced: ".
        EXPECT_TRUE(Debug::HasLineContaining("GameCon: level " + std::to_string(c.chapter) + "-" +
                                             std::to_string(c.level) + " cannot be raced: "));
        EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::TotalStarNum)) << "nothing of it is saved";
        // The player is told in words, not with the log's reason.
        EXPECT_EQ(std::count(os->calls.begin(), os->calls.end(),
                             "Toast Long This level could not be loaded. Its file is damaged."),
                  1);
        // Cleared so that a value left over from this case cannot satisfy the next one's check.
        GameData::Instance().isShowSmallLevelUI = false;
    }
}
