/*
 * Checks how Input reports the mouse position, the acceleration sensor and touches. As with keys,
 * posted events become visible at the next BeginFrame, while Reset takes effect at once. Touches
 * form a list ordered by when the fingers went down; each entry passes from Began through Moved or
 * Stationary to Ended or Canceled, is shown once in that last phase and then leaves the list.
 * ExpectTouches compares the whole list, so an extra, missing or misplaced touch fails too.
 */
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class InputPointer : public ::testing::Test {
protected:
    // Input is static state, so a finger or pointer position left by one test would otherwise show
    // up in the next.
    void SetUp() override { Input::Reset(); }
};

struct ExpectedTouch {
    int fingerId;
    TouchPhase phase;
    PointerPosition position;
    PointerPosition deltaPosition;
};

// The position in expected is the index passed to GetTouch, so the order of the entries is part of
// the check.
void ExpectTouches(const std::vector<ExpectedTouch>& expected, const char* when) {
    SCOPED_TRACE(when);
    // A wrong count leaves the helper here, before GetTouch is asked for entries that do not
    // exist. It does not stop the calling test.
    ASSERT_EQ(Input::touchCount(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Touch touch = Input::GetTouch(static_cast<int>(i));
        EXPECT_EQ(touch.fingerId, expected[i].fingerId) << i;
        EXPECT_EQ(touch.phase, expected[i].phase) << i;
        EXPECT_EQ(touch.position, expected[i].position) << i;
        EXPECT_EQ(touch.deltaPosition, expected[i].deltaPosition) << i;
    }
}

TEST_F(InputPointer, MousePositionChangesOnlyAtTheFrameStart) {
    EXPECT_EQ(Input::mousePosition(), (PointerPosition{0.0f, 0.0f}));
    Input::SetMousePosition(10.0f, 20.0f);
    // Two positions in one frame: only the last, 640.5 by 360.25, is reported. Both numbers are
    // exact in binary, so they can be compared for equality.
    Input::SetMousePosition(640.5f, 360.25f);
    EXPECT_EQ(Input::mousePosition(), (PointerPosition{0.0f, 0.0f}));
    Input::BeginFrame(kFrame);
    EXPECT_EQ(Input::mousePosition(), (PointerPosition{640.5f, 360.25f}));
    Input::BeginFrame(kFrame);
    EXPECT_EQ(Input::mousePosition(), (PointerPosition{640.5f, 360.25f}));
}

TEST_F(InputPointer, AccelerationIsUnavailableUntilTheSensorReports) {
    Input::BeginFrame(kFrame);
    EXPECT_FALSE(Input::accelerationAvailable());
    EXPECT_EQ(Input::acceleration(), (Acceleration{0.0f, 0.0f, 0.0f}));

    Input::SetAcceleration(0.25f, -0.5f, -1.0f);
    // Neither the values nor the availability flag may change before the frame starts, so that a
    // frame never sees one without the other.
    EXPECT_FALSE(Input::accelerationAvailable());
    Input::BeginFrame(kFrame);
    EXPECT_TRUE(Input::accelerationAvailable());
    EXPECT_EQ(Input::acceleration(), (Acceleration{0.25f, -0.5f, -1.0f}));

    Input::Reset();
    EXPECT_FALSE(Input::accelerationAvailable());
    EXPECT_EQ(Input::acceleration(), (Acceleration{0.0f, 0.0f, 0.0f}));
}

TEST_F(InputPointer, ATouchGoesThroughItsPhasesFrameByFrame) {
    Input::BeginTouch(7, 100.0f, 200.0f);
    ExpectTouches({}, "posted, no frame yet");
    Input::BeginFrame(kFrame);
    ExpectTouches({{7, TouchPhase::Began, {100, 200}, {0, 0}}}, "down");
    Input::BeginFrame(kFrame);
    ExpectTouches({{7, TouchPhase::Stationary, {100, 200}, {0, 0}}}, "resting");
    Input::MoveTouch(7, 110.0f, 195.0f);
    // The delta covers the whole frame, not the last event: from 100, 200 over 110, 195 to 130,
    // 190 gives 30, -10.
    Input::MoveTouch(7, 130.0f, 190.0f);
    Input::BeginFrame(kFrame);
    ExpectTouches({{7, TouchPhase::Moved, {130, 190}, {30, -10}}}, "moved twice in one frame");
    // Moved depends on the position having changed since the last frame, not on a move event
    // having arrived.
    Input::MoveTouch(7, 130.0f, 190.0f);
    Input::BeginFrame(kFrame);
    ExpectTouches({{7, TouchPhase::Stationary, {130, 190}, {0, 0}}}, "moved onto the same spot");
    // A move queued before the lift still counts: the Ended entry carries the new position and the
    // delta 125 - 130 = -5.
    Input::MoveTouch(7, 125.0f, 190.0f);
    Input::EndTouch(7);
    Input::BeginFrame(kFrame);
    ExpectTouches({{7, TouchPhase::Ended, {125, 190}, {-5, 0}}}, "lifted after a last move");
    Input::BeginFrame(kFrame);
    ExpectTouches({}, "gone");
}

// One touch has one phase per frame, so a tap that fits in a single frame is spread over two:
// Began now, Ended held back until the next. The move to 52 goes into the Began position with a
// zero delta, as there is no earlier frame to measure from.
TEST_F(InputPointer, ATapWithinOneFrameIsReportedAsBeganThenEnded) {
    Input::BeginTouch(0, 50.0f, 60.0f);
    Input::MoveTouch(0, 52.0f, 60.0f);
    Input::EndTouch(0);
    Input::BeginFrame(kFrame);
    ExpectTouches({{0, TouchPhase::Began, {52, 60}, {0, 0}}}, "frame of the tap");
    Input::BeginFrame(kFrame);
    ExpectTouches({{0, TouchPhase::Ended, {52, 60}, {0, 0}}}, "next frame");
    Input::BeginFrame(kFrame);
    ExpectTouches({}, "gone");
}

// The order follows the time of going down, not the finger id: 3 stays ahead of 1, and 9 is added
// at the end.
TEST_F(InputPointer, FingersKeepTheOrderTheyWentDownIn) {
    Input::BeginTouch(3, 1.0f, 1.0f);
    Input::BeginFrame(kFrame);
    Input::BeginTouch(1, 2.0f, 2.0f);
    Input::MoveTouch(3, 1.0f, 4.0f);
    Input::BeginFrame(kFrame);
    ExpectTouches({{3, TouchPhase::Moved, {1, 4}, {0, 3}}, {1, TouchPhase::Began, {2, 2}, {0, 0}}},
                  "second finger down");
    // The lifted finger keeps index 0 for the frame that reports Ended. Only in the frame after
    // that does finger 1 move up from index 1 to 0.
    Input::EndTouch(3);
    Input::BeginTouch(9, 5.0f, 5.0f);
    Input::BeginFrame(kFrame);
    ExpectTouches({{3, TouchPhase::Ended, {1, 4}, {0, 0}},
                   {1, TouchPhase::Stationary, {2, 2}, {0, 0}},
                   {9, TouchPhase::Began, {5, 5}, {0, 0}}},
                  "first lifted, third down");
    Input::BeginFrame(kFrame);
    ExpectTouches({{1, TouchPhase::Stationary, {2, 2}, {0, 0}}, {9, TouchPhase::Stationary, {5, 5}, {0, 0}}},
                  "first gone");
}

// For one frame the list holds two entries with id 0, so the id alone does not identify a touch.
// The move belongs to the new touch, which begins at 85, 90, while the old one ends at 10, 10.
TEST_F(InputPointer, AFingerIdReusedInTheFrameItLiftedStartsANewTouch) {
    Input::BeginTouch(0, 10.0f, 10.0f);
    Input::BeginFrame(kFrame);
    Input::EndTouch(0);
    Input::BeginTouch(0, 80.0f, 90.0f);
    Input::MoveTouch(0, 85.0f, 90.0f);
    Input::BeginFrame(kFrame);
    ExpectTouches({{0, TouchPhase::Ended, {10, 10}, {0, 0}}, {0, TouchPhase::Began, {85, 90}, {0, 0}}},
                  "old lifted, new down");
    Input::BeginFrame(kFrame);
    ExpectTouches({{0, TouchPhase::Stationary, {85, 90}, {0, 0}}}, "only the new one left");
}

TEST_F(InputPointer, EventsForFingersThatAreNotDownAreIgnored) {
    Input::MoveTouch(4, 1.0f, 1.0f);
    Input::EndTouch(4);
    Input::CancelTouch(4);
    Input::BeginFrame(kFrame);
    ExpectTouches({}, "nothing down");

    Input::BeginTouch(4, 1.0f, 1.0f);
    Input::BeginFrame(kFrame);
    Input::BeginTouch(4, 3.0f, 1.0f); // a lost lift: the finger is still the same touch
    Input::BeginFrame(kFrame);
    // The second BeginTouch acts as a move from 1 to 3, hence Moved with delta 2, 0 and no second
    // Began.
    ExpectTouches({{4, TouchPhase::Moved, {3, 1}, {2, 0}}}, "begun again while down");
    Input::EndTouch(4);
    // Reports the lift. The events posted after it find no finger down and must not bring the
    // touch back.
    Input::BeginFrame(kFrame);
    Input::MoveTouch(4, 9.0f, 9.0f);
    Input::EndTouch(4);
    Input::BeginFrame(kFrame);
    ExpectTouches({}, "events after the lift");
}

TEST_F(InputPointer, CanceledTouchesAreReportedOnceThenDropped) {
    Input::BeginTouch(1, 0.0f, 0.0f);
    Input::BeginTouch(2, 5.0f, 5.0f);
    Input::BeginTouch(3, 9.0f, 9.0f);
    Input::BeginFrame(kFrame);
    Input::CancelTouch(1);
    Input::EndTouch(3);
    Input::BeginFrame(kFrame);
    ExpectTouches({{1, TouchPhase::Canceled, {0, 0}, {0, 0}},
                   {2, TouchPhase::Stationary, {5, 5}, {0, 0}},
                   {3, TouchPhase::Ended, {9, 9}, {0, 0}}},
                  "one canceled, one lifted");
    // Focus loss cancels what is down but does not turn a lift into a cancel.
    Input::EndTouch(2);
    Input::BeginTouch(4, 7.0f, 7.0f);
    // Finger 2 is already lifted and finger 4 has not been seen by any frame yet. So 2 still ends
    // normally, and 4 reports Began first and Canceled one frame later, just as a short tap delays
    // its Ended.
    Input::ReleaseAll();
    Input::BeginFrame(kFrame);
    ExpectTouches({{2, TouchPhase::Ended, {5, 5}, {0, 0}}, {4, TouchPhase::Began, {7, 7}, {0, 0}}},
                  "after ReleaseAll");
    Input::BeginFrame(kFrame);
    ExpectTouches({{4, TouchPhase::Canceled, {7, 7}, {0, 0}}}, "the late finger canceled");
    Input::BeginFrame(kFrame);
    ExpectTouches({}, "all gone");
}

TEST_F(InputPointer, GetTouchOutsideTheListReturnsAFingerThatIsGone) {
    Input::BeginTouch(5, 1.0f, 2.0f);
    Input::BeginFrame(kFrame);
    for (const int index : {-1, 1, 1000}) {
        const Touch touch = Input::GetTouch(index);
        EXPECT_EQ(touch.fingerId, -1) << index;
        EXPECT_EQ(touch.phase, TouchPhase::Canceled) << index;
    }
}

TEST_F(InputPointer, ResetDropsTouchesAndPointerWithoutEndEvents) {
    Input::BeginTouch(1, 4.0f, 4.0f);
    Input::SetMousePosition(3.0f, 3.0f);
    Input::BeginFrame(kFrame);
    // The list is empty straight away and no Ended or Canceled entry follows, in contrast to
    // ReleaseAll.
    Input::Reset();
    ExpectTouches({}, "right after Reset");
    Input::BeginFrame(kFrame);
    ExpectTouches({}, "next frame");
    EXPECT_EQ(Input::mousePosition(), (PointerPosition{0.0f, 0.0f}));
}

} // namespace
