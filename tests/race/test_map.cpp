// Stars, the finish and the level loader on the game's own maps, and what broken maps do.

#include "RaceFixture.h"

#include "foundation/OrnEvents.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "race/FinishPointCon.h"
#include "race/GroundManager.h"
#include "race/MapFinish.h"
#include "race/MapInfo.h"
#include "race/StarCon.h"

namespace {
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
    star->OnTriggerEnter(*other);
    EXPECT_EQ(g_stars, 0);
    star->OnTriggerEnter(*role);
    star->OnTriggerEnter(*role); // a second contact in the same step
    EXPECT_EQ(g_stars, 1);
    EXPECT_TRUE(star->isDestroy);
    engine->RunFrames(1);
    EXPECT_EQ(gc()->starNumber, 1);
}

TEST_F(MapTest, TheFinishFiresOnceForTheCarAndNeverWhenDisabled) {
    FinishPointCon* finish = gc()->groundManager->firstRoad->GetComponentInChildren<FinishPointCon>();
    ASSERT_NE(finish, nullptr);
    finish->OnTriggerEnter(*other);
    EXPECT_EQ(g_finishes, 0);
    finish->isEnableTrigger = false;
    finish->OnTriggerEnter(*role);
    EXPECT_EQ(g_finishes, 0);
    finish->isEnableTrigger = true;
    finish->OnTriggerEnter(*role);
    finish->OnTriggerEnter(*role);
    EXPECT_EQ(g_finishes, 1);
    EXPECT_TRUE(finish->isFinish);
    ASSERT_TRUE(finish->mapFinish);
    EXPECT_TRUE(finish->mapFinish->effect_caidai->activeSelf());
}

TEST_F(RaceTest, AMissingLevelOrABrokenMapIsNamedInTheLogAndNothingCrashes) {
    StartLevel(1, 9);
    EXPECT_TRUE(Debug::HasLine("GroundManager: no level map \"MapObject/Map/Map1_9\""));
    EXPECT_FALSE(gc()->groundManager->GetMapInfo());
    engine->RunFrames(30);

    // A map without its MapInfo, with a road of one point.
    engine.reset();
    EngineOptions o;
    o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
    o.generatedAssetsPaths = {GHOSTRIDGE_TEST_FIXTURES "/race"};
    o.openLogFile = false;
    engine = std::make_unique<Engine>(o);
    engine->AddModule(std::make_unique<PhysicsModule>());
    GameData::Instance();
    StartLevel(9, 1);
    EXPECT_TRUE(
        Debug::HasLine("GroundManager: the level map \"MapObject/Map/Map9_1\" has no MapInfo on its root"));
    EXPECT_TRUE(Debug::HasLine("长度不够,至少要2个"));
    engine->RunFrames(30);
    ASSERT_NE(car(), nullptr);
}
