// The race camera's follow distance and map view, and the background's parallax.

#include "RaceFixture.h"

#include "foundation/OrnEvents.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "race/BgCon.h"
#include "race/CameraFllow.h"
#include "race/GroundManager.h"
#include "race/MapInfo.h"
#include "visual/RapidBlurEffect.h"

// Calls the distance rule directly: the engine here loads no level and runs no frame, so the
// offset and the speed are the only inputs the cases vary.
TEST(CameraRulesTest, FollowDistanceGrowsWithSpeedUpToSixty) {
    EngineOptions o;
    o.openLogFile = false;
    Engine engine(o);
    auto* cam = GameObject::Create("cam")->AddComponent<CameraFllow>();
    struct Case {
        float offsetDis, speed, distance;
    };
    // Beyond 20 the distance is half the speed, so 30 gives 15 and 120 gives 60, where it stops
    // growing. The cap spares a slow car: an offset of 70 is kept at speed 10 but cut to 60 at
    // speed 21.
    for (const Case c : {Case{10, 0, 10}, Case{10, 20, 10}, Case{10, 30, 15}, Case{10, 120, 60}, Case{10, 500, 60},
                         Case{70, 10, 70}, Case{70, 21, 60}}) {
        cam->offsetDis = c.offsetDis;
        EXPECT_FLOAT_EQ(cam->FollowDistance(c.speed), c.distance) << c.offsetDis << " at " << c.speed;
    }
}

TEST(CameraRulesTest, ParallaxFollowsProgressWithinItsRange) {
    EngineOptions o;
    o.openLogFile = false;
    Engine engine(o);
    auto* map = GameObject::Create("map")->AddComponent<MapInfo>();
    map->minZ = 0, map->maxZ = 400, map->minY = 0, map->maxY = 40;
    auto* bg = GameObject::Create("bg")->AddComponent<BgCon>();
    bg->mapInfo = Ref<MapInfo>(map);
    bg->cameraMinX = 10, bg->cameraMaxX = 110, bg->cameraMinY = 2, bg->cameraMaxY = 62;
    // Both sizes are the spans of the limits set above (110 - 10 = 100, 62 - 2 = 60) and must
    // change with them.
    bg->mapSize = Vector2(400, 40);
    bg->cameraPosSize = Vector2(100, 60);
    // Longer than the range along z: the fraction of the level covered; shorter in y: moveScale a unit.
    Vector3 t = bg->TargetFor(Vector3(7, 10, 200));
    EXPECT_FLOAT_EQ(t.x, 0);
    // Half the level at the default scale of 0.2 moves 10 of the 100 units, so z is 20.
    EXPECT_FLOAT_EQ(t.z, 10 + 200.0f / 400 * 0.2f * 100);
    EXPECT_FLOAT_EQ(t.y, 2 + 0.2f * 10);
    // Both clamp to the range.
    t = bg->TargetFor(Vector3(0, -500, -1000));
    EXPECT_FLOAT_EQ(t.z, 10);
    EXPECT_FLOAT_EQ(t.y, 2);
    // At a scale of 0.2, z would stay short of its upper limit even this far past the level's end;
    // 50 drives it into the clamp.
    bg->moveScale = 50;
    t = bg->TargetFor(Vector3(0, 500, 1000));
    EXPECT_FLOAT_EQ(t.z, 110);
    EXPECT_FLOAT_EQ(t.y, 62);
}

TEST_F(RaceTest, TheMapViewFramesTheLevelAndTheStartSnapsBackToFollowing) {
    Screen::SetSize(1280, 720);
    StartLevel(1, 1);
    CameraFllow* follow = gc()->cameraFllow.Get();
    ASSERT_NE(follow, nullptr);
    Camera* cam = follow->GetComponent<Camera>();
    MapInfo* info = gc()->groundManager->GetMapInfo();

    struct Case {
        float w, h;
        bool tall;
    };
    const float screen = 720.0f / 1280.0f;
    // The middle case has exactly the screen's shape, 100 x 56.25, and pins the tie: it counts as
    // tall and gives 4 + 28.125 = 32.125, where the wide formula would give 38.125.
    for (const Case c : {Case{400, 40, false}, Case{100, 100 * screen, true}, Case{50, 200, true}}) {
        info->minZ = 0, info->maxZ = c.w, info->minY = 0, info->maxY = c.h;
        follow->EnlargeMap();
        const float expected = c.tall ? 4 + c.h * 0.5f : 10 + (c.w / cam->aspect()) * 0.5f;
        EXPECT_FLOAT_EQ(follow->targetCameraSize, expected) << c.w << "x" << c.h;
        EXPECT_TRUE(cam->orthographic);
        EXPECT_FALSE(follow->isFollow);
        EXPECT_TRUE(follow->bgCameraBlur->enabled());
        EXPECT_FLOAT_EQ(follow->targetPosition.z, c.w * 0.5f);
        EXPECT_FLOAT_EQ(follow->targetPosition.y, c.h * 0.5f);
    }
    engine->RunFrames(10);
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_CarOil, 1.0f); // the race starts: follow mode at once
    // No frame runs between the event and these checks, so the whole switch, rotation included,
    // has to happen inside PostEvent.
    EXPECT_TRUE(follow->isFollow);
    EXPECT_FALSE(follow->isInNarrow);
    EXPECT_FALSE(cam->orthographic);
    EXPECT_FALSE(follow->bgCameraBlur->enabled());
    const Quaternion q = follow->transform()->rotation();
    EXPECT_NEAR(Quaternion::Dot(q, follow->targetQua), 1.0f, 1e-5f);
}

TEST_F(RaceTest, TheCameraSitsAtItsOffsetFromTheCarAndBacksOffWithSpeed) {
    StartLevel(1, 1);
    CameraFllow* follow = gc()->cameraFllow.Get();
    engine->RunFrames(2);
    const Vector3 carPos = car()->CarPosition();
    // offsetZ points from the camera to the car, hence the subtraction.
    EXPECT_NEAR((follow->transform()->position() - (carPos - follow->offsetZ)).magnitude(), 0, 1e-3f);
    EXPECT_NEAR(follow->offsetZ.magnitude(), follow->offsetDis, 1e-3f); // 0 km/h before the start
}

// Back from the map view, the camera eases toward its follow position and then stops easing: within
// a centimetre it is done, sits exactly on the follow position and follows from there.
TEST_F(RaceTest, TheMapViewsNarrowingEaseReachesTheFollowTargetAndEnds) {
    StartLevel(1, 1);
    CameraFllow* follow = gc()->cameraFllow.Get();
    ASSERT_NE(follow, nullptr);
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_EnlargeMap);
    // Gives the camera time to move away, so that the way back has a distance to ease over.
    engine->RunFrames(30);
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_NarrowMap);
    ASSERT_TRUE(follow->isInNarrow);
    int frames = 0;
    // The limit of 600 frames, ten seconds of game time, turns an ease that never ends into a
    // failure instead of a hang.
    while (follow->isInNarrow && frames < 600) {
        engine->RunFrames(1);
        ++frames;
    }
    EXPECT_FALSE(follow->isInNarrow) << "still easing after " << frames << " frames";
    engine->RunFrames(1);
    // Much tighter than the centimetre at which easing ends, so a camera that merely stopped close
    // by would fail.
    EXPECT_LT(Vector3::Distance(follow->transform()->position(), follow->targetPosition), 1e-4f);
    EXPECT_FALSE(follow->isInNarrow);
}
