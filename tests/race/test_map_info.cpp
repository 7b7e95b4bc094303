// Medal grades and bounds of a level map.

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "race/MapInfo.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// Checks MapInfo on a bare component, with an engine but no level loaded. The medal cases put a
// limits table into levelTime and ask for the grade of one time, and the returned grade then feeds
// NextMedalTime. The bounds test sets a box and pushes points at it.
struct MedalCase {
    std::vector<float> limits;
    float time;
    int grade;
    float next; // NextMedalTime(grade)
};

class MapInfoTest : public ::testing::TestWithParam<MedalCase> {};
} // namespace

TEST_P(MapInfoTest, GradeAndNextLimit) {
    EngineOptions o;
    o.openLogFile = false;
    Engine engine(o);
    auto* info = GameObject::Create("map")->AddComponent<MapInfo>();
    info->levelTime = GetParam().limits;
    const int grade = info->GetMedalLevel(GetParam().time);
    EXPECT_EQ(grade, GetParam().grade) << "time " << GetParam().time;
    EXPECT_EQ(info->NextMedalTime(grade), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(
    Limits60_45_30, MapInfoTest,
    ::testing::Values(MedalCase{{60, 45, 30}, 29.9f, 3, 0}, // top grade: nothing above
                      MedalCase{{60, 45, 30}, 30, 2, 30},   // equal to a limit: the grade below
                      MedalCase{{60, 45, 30}, 44, 2, 30}, MedalCase{{60, 45, 30}, 59.9f, 1, 45},
                      MedalCase{{60, 45, 30}, 60, 0, 60}, MedalCase{{60, 45, 30}, 500, 0, 60},
                      MedalCase{{}, 1, 0, 0})); // an empty table: never a grade

TEST(MapInfoBoundsTest, UpdateRectWidensOnlyYAndZ) {
    EngineOptions o;
    o.openLogFile = false;
    Engine engine(o);
    auto* info = GameObject::Create("map")->AddComponent<MapInfo>();
    info->minZ = 0, info->maxZ = 10, info->minY = -1, info->maxY = 5;
    info->UpdateRect(Vector3(99, 2, 4)); // inside: nothing changes
    EXPECT_EQ(info->minZ, 0);
    EXPECT_EQ(info->maxZ, 10);
    // One point can move two bounds at once: y -3 goes below -1 and z 12 goes above 10.
    info->UpdateRect(Vector3(-50, -3, 12));
    EXPECT_EQ(info->minY, -3);
    EXPECT_EQ(info->maxZ, 12);
    info->UpdateRect(Vector3(0, 8, -2));
    EXPECT_EQ(info->maxY, 8);
    EXPECT_EQ(info->minZ, -2);
}
