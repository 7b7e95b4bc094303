// Chapter 1 as content: the scripted driver finishes every level with every car, within the
// medal limits the levels promise.

#include "DriveFixture.h"

#include "foundation/PrefKeys.h"
#include "platform/core/PlayerPrefs.h"
#include "race/CarSound.h"

#include <cstdlib>

namespace {
class LevelDriveTest : public DriveTest {};
} // namespace

// Prints the table of docs/levels.md: every car on every level of chapter 1 (or only the car and
// level named by GR_DRIVE_CAR and GR_DRIVE_LEVEL).
TEST_F(LevelDriveTest, DISABLED_ScriptedResultsTable) {
    const char* onlyCar = std::getenv("GR_DRIVE_CAR");
    const char* onlyLevel = std::getenv("GR_DRIVE_LEVEL");
    for (int carId : {6, 1, 2})
        for (int level = 1; level <= 8; ++level) {
            if ((onlyCar && std::atoi(onlyCar) != carId) || (onlyLevel && std::atoi(onlyLevel) != level))
                continue;
            const DriveResult r = Drive(1, level, carId);
            std::printf("[drive] car %d level 1-%d: %s %.2f s, %d stars, grade %d (bronze %.0f)\n", carId,
                        level, r.end.c_str(), r.time, r.stars, r.grade, r.bronze);
            std::fflush(stdout);
        }
}

namespace {
class ChapterOneTest : public DriveTest, public ::testing::WithParamInterface<int> {};
} // namespace

// Car 6, the default car, finishes every level without a crash or a fall, inside the bronze limit.
TEST_P(ChapterOneTest, TheDefaultCarFinishesWithinTheBronzeLimit) {
    const int level = GetParam();
    const DriveResult r = Drive(1, level, 6);
    EXPECT_EQ(r.end, "finish") << "1-" << level << " after " << r.time << " s";
    ASSERT_GT(r.bronze, 0.0f);
    EXPECT_LT(r.time, r.bronze) << "1-" << level;
    EXPECT_GE(r.grade, 1);
    std::printf("[figure] 1-%d car 6: %.2f s, %d stars, grade %d\n", level, r.time, r.stars, r.grade);
}

INSTANTIATE_TEST_SUITE_P(Levels, ChapterOneTest, ::testing::Range(1, 9));

namespace {
class CarModelTest : public DriveTest, public ::testing::WithParamInterface<int> {};
} // namespace

// Every car model loads with its controller, four wheels and body sensor, and drives 1-1 home.
TEST_P(CarModelTest, LoadsAndFinishesTheFirstLevel) {
    const int carId = GetParam();
    StartLevel(1, 1, carId);
    CarController* c = car();
    ASSERT_NE(c, nullptr) << "car " << carId;
    EXPECT_EQ(c->wheels.size(), 4u);
    EXPECT_TRUE(c->gameObject()->CompareTag("Role"));
    EXPECT_NE(c->carSound.Get(), nullptr);
    const DriveResult r = Drive(1, 1, carId);
    EXPECT_EQ(r.end, "finish") << "car " << carId << " after " << r.time << " s";
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::LvComplete(1, 1), 0), 1);
}

INSTANTIATE_TEST_SUITE_P(Cars, CarModelTest, ::testing::Range(1, 9));
