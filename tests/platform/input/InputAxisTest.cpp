/*
 * Checks how held keys and posted analog values become the smoothed reading of GetAxis and the
 * unsmoothed one of GetAxisRaw. A test posts presses, releases or stick values to the static
 * Input; BeginFrame then takes them in and moves the axes by the frame time, so nothing posted
 * shows in a reading before that call. Input's state outlives a single test, so the fixture resets
 * it first, and loops over independent cases reset it again for each case. The last test leaves
 * Input out and steps an InputAxis directly, with snap turned off.
 */
#include "platform/input/InputAxis.h"
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Covers the rounding that builds up when 0.05 is added frame after frame. Where a limit or the
// dead zone must give an exact value, the tests use EXPECT_EQ instead.
constexpr float kTolerance = 1e-5f;

class InputAxes : public ::testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
};

// The axis value after each of `frames` frames.
std::vector<float> RunFrames(std::string_view axis, int frames) {
    std::vector<float> values;
    for (int i = 0; i < frames; ++i) {
        // The reading follows the frame, so values[i] is the axis after i + 1 frames. The name
        // only picks which axis is read; BeginFrame takes no name.
        Input::BeginFrame(kFrame);
        values.push_back(Input::GetAxis(axis));
    }
    return values;
}

struct AxisKey {
    const char* axis;
    KeyCode key;
    float direction;
};

// Each direction has two keys, an arrow and a letter, and both must behave alike.
constexpr AxisKey kAxisKeys[] = {
    {"Horizontal", KeyCode::RightArrow, 1.0f}, {"Horizontal", KeyCode::D, 1.0f},
    {"Horizontal", KeyCode::LeftArrow, -1.0f}, {"Horizontal", KeyCode::A, -1.0f},
    {"Vertical", KeyCode::UpArrow, 1.0f},      {"Vertical", KeyCode::W, 1.0f},
    {"Vertical", KeyCode::DownArrow, -1.0f},   {"Vertical", KeyCode::S, -1.0f},
};

// Sensitivity 3 at 60 fps: 0.05 per frame, so full after 20 frames and not one earlier.
TEST_F(InputAxes, HoldingAKeyRisesToFullInAThirdOfASecond) {
    for (const AxisKey& c : kAxisKeys) {
        SCOPED_TRACE(KeyCodeName(c.key));
        // The previous key is still held at the end of its pass. Without the reset, RightArrow and
        // D would cancel out LeftArrow.
        Input::Reset();
        Input::PressKey(c.key);
        const std::vector<float> values = RunFrames(c.axis, 30);
        EXPECT_NEAR(values[0], 0.05f * c.direction, kTolerance);
        EXPECT_NEAR(values[9], 0.5f * c.direction, kTolerance);
        EXPECT_NEAR(values[18], 0.95f * c.direction, kTolerance);
        EXPECT_NEAR(values[19], 1.0f * c.direction, kTolerance);
        // Thirty steps of 0.05 would add up to 1.5, so an exact 1 or -1 shows that the value stops
        // at the limit.
        EXPECT_EQ(values[29], c.direction);
        EXPECT_EQ(Input::GetAxisRaw(c.axis), c.direction);
    }
}

TEST_F(InputAxes, ReleasingFallsBackToZeroInAThirdOfASecond) {
    for (const AxisKey& c : kAxisKeys) {
        SCOPED_TRACE(KeyCodeName(c.key));
        Input::Reset();
        Input::PressKey(c.key);
        RunFrames(c.axis, 20);
        Input::ReleaseKey(c.key);
        const std::vector<float> values = RunFrames(c.axis, 21);
        EXPECT_NEAR(values[9], 0.5f * c.direction, kTolerance);
        EXPECT_NEAR(values[18], 0.05f * c.direction, kTolerance);
        // Exact on purpose: no rounding remainder of the twenty steps down may show. The next
        // frame checks that the fall doesn't carry on past 0 to the other sign.
        EXPECT_EQ(values[19], 0.0f);
        EXPECT_EQ(values[20], 0.0f);
        EXPECT_EQ(Input::GetAxisRaw(c.axis), 0.0f);
    }
}

TEST_F(InputAxes, TheTwoAxesAreIndependent) {
    Input::PressKey(KeyCode::RightArrow);
    RunFrames("Horizontal", 10);
    Input::PressKey(KeyCode::S);
    Input::BeginFrame(kFrame);
    // Ten frames gave 0.5 and the shared frame adds 0.05, while Vertical takes its first step down
    // from 0.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.55f, kTolerance);
    EXPECT_NEAR(Input::GetAxis("Vertical"), -0.05f, kTolerance);
}

TEST_F(InputAxes, ReversingSnapsThroughZeroThenRisesAsFromRest) {
    // From full and from halfway: the old direction must never show after the reversal.
    for (const int framesHeld : {30, 10}) {
        SCOPED_TRACE(framesHeld);
        Input::Reset();
        Input::PressKey(KeyCode::RightArrow);
        RunFrames("Horizontal", framesHeld);
        // Both events are posted before the same frame, so no frame passes with neither key held
        // and gravity gets no chance to act.
        Input::ReleaseKey(KeyCode::RightArrow);
        Input::PressKey(KeyCode::LeftArrow);
        const std::vector<float> values = RunFrames("Horizontal", 20);
        // Sliding back at the same rate would read 0.95 from full or 0.45 from halfway. Snapping
        // to 0 first gives -0.05 from either start.
        EXPECT_NEAR(values[0], -0.05f, kTolerance);
        EXPECT_NEAR(values[9], -0.5f, kTolerance);
        EXPECT_NEAR(values[19], -1.0f, kTolerance);
    }
}

TEST_F(InputAxes, BothDirectionsHeldReadZero) {
    // Arrows and letters are mixed, so keys must cancel by direction and not only within one pair
    // of bindings.
    const struct {
        KeyCode first;
        KeyCode second;
    } cases[] = {
        {KeyCode::RightArrow, KeyCode::LeftArrow},
        {KeyCode::LeftArrow, KeyCode::D},
        {KeyCode::A, KeyCode::D},
        {KeyCode::RightArrow, KeyCode::A},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(KeyCodeName(c.first)) + "+" + KeyCodeName(c.second));
        // Pressed together from rest.
        Input::Reset();
        Input::PressKey(c.first);
        Input::PressKey(c.second);
        for (const float value : RunFrames("Horizontal", 5)) {
            EXPECT_EQ(value, 0.0f);
        }
        EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);

        // The second added while the first has the axis at full.
        Input::Reset();
        Input::PressKey(c.first);
        RunFrames("Horizontal", 30);
        Input::PressKey(c.second);
        // The very first of these frames must already read 0. A fall by gravity would still show
        // 0.95 there.
        for (const float value : RunFrames("Horizontal", 5)) {
            EXPECT_EQ(value, 0.0f);
        }
        EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);

        // Letting go of one leaves the other rising from 0.
        Input::ReleaseKey(c.first);
        Input::BeginFrame(kFrame);
        // The sign depends on the case, hence the absolute value: letting go of RightArrow leaves
        // LeftArrow at -0.05, letting go of LeftArrow leaves D at 0.05.
        EXPECT_NEAR(std::abs(Input::GetAxis("Horizontal")), 0.05f, kTolerance);
    }
}

TEST_F(InputAxes, RawFollowsTheKeysWithoutSmoothing) {
    // Two keys for the same direction still read 1, not 2. In the row with W, DownArrow and
    // LeftArrow, Vertical cancels to 0 while Horizontal reads -1.
    const struct {
        std::vector<KeyCode> held;
        float horizontal;
        float vertical;
    } cases[] = {
        {{}, 0.0f, 0.0f},
        {{KeyCode::RightArrow}, 1.0f, 0.0f},
        {{KeyCode::A}, -1.0f, 0.0f},
        {{KeyCode::UpArrow}, 0.0f, 1.0f},
        {{KeyCode::S}, 0.0f, -1.0f},
        {{KeyCode::D, KeyCode::W}, 1.0f, 1.0f},
        {{KeyCode::RightArrow, KeyCode::D}, 1.0f, 0.0f},
        {{KeyCode::LeftArrow, KeyCode::RightArrow}, 0.0f, 0.0f},
        {{KeyCode::W, KeyCode::DownArrow, KeyCode::LeftArrow}, -1.0f, 0.0f},
        {{KeyCode::Space, KeyCode::Q}, 0.0f, 0.0f},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        Input::Reset();
        for (const KeyCode key : cases[i].held) {
            Input::PressKey(key);
        }
        Input::BeginFrame(kFrame);
        EXPECT_EQ(Input::GetAxisRaw("Horizontal"), cases[i].horizontal);
        EXPECT_EQ(Input::GetAxisRaw("Vertical"), cases[i].vertical);
    }
}

TEST_F(InputAxes, SmoothingFollowsTheFrameTime) {
    Input::PressKey(KeyCode::UpArrow);
    Input::BeginFrame(0.1f);
    // Sensitivity 3 times 0.1 s.
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.3f, kTolerance);
    // A stalled, bogus or negative frame time moves nothing.
    for (const float delta : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        Input::BeginFrame(delta);
        EXPECT_NEAR(Input::GetAxis("Vertical"), 0.3f, kTolerance) << delta;
    }
    // Uneven frames can leave a sliver above 0 on the way down; the dead zone reads it as rest.
    Input::ReleaseKey(KeyCode::UpArrow);
    // Falls by 3 * 0.0998 = 0.2994 from 0.3, which leaves about 0.0006.
    Input::BeginFrame(0.0998f);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
    Input::PressKey(KeyCode::UpArrow);
    Input::BeginFrame(0.001f);
    // The dead zone hides the sliver from readers but doesn't erase it: 0.0006 + 3 * 0.001 =
    // 0.0036. Had it been cleared, this would read 0.003.
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.0036f, kTolerance);
    // One long frame cannot overshoot.
    Input::BeginFrame(5.0f);
    EXPECT_EQ(Input::GetAxis("Vertical"), 1.0f);
    Input::ReleaseKey(KeyCode::UpArrow);
    // A fall of 15 from 1 has to stop at 0 and not swing to the negative side.
    Input::BeginFrame(5.0f);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
}

TEST_F(InputAxes, ATapWithinOneFrameMovesTheAxisForThatFrameOnly) {
    Input::PressKey(KeyCode::RightArrow);
    Input::ReleaseKey(KeyCode::RightArrow);
    Input::BeginFrame(kFrame);
    // The release was posted before the frame, yet the key still counts as held for it, so a quick
    // tap isn't lost.
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_GT(Input::GetAxis("Horizontal"), 0.0f);
    Input::BeginFrame(kFrame);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
}

TEST_F(InputAxes, UnknownNamesReadZero) {
    Input::PressKey(KeyCode::RightArrow);
    // Names must match exactly, including case and trailing spaces, and posting to an unknown name
    // doesn't create an axis: "Throttle" still reads 0 below.
    Input::SetAnalogAxis("horizontal", 0.7f);
    Input::SetAnalogAxis("Throttle", 0.7f);
    // Brings the real axis to full, so that a name wrongly matched to it would read 1 and not pass
    // as an axis at rest.
    RunFrames("Horizontal", 30);
    for (const std::string_view name :
         {"", "horizontal", "HORIZONTAL", "Horizontal ", "Throttle", "Mouse X"}) {
        EXPECT_EQ(Input::GetAxis(name), 0.0f) << '"' << name << '"';
        EXPECT_EQ(Input::GetAxisRaw(name), 0.0f) << '"' << name << '"';
    }
    // The misspelt analog posts went nowhere.
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);
}

TEST_F(InputAxes, AnalogOutsideTheDeadZoneOverridesTheKeys) {
    Input::PressKey(KeyCode::RightArrow);
    RunFrames("Horizontal", 10); // keys at 0.5

    // Opposite in sign to the held key, so the result tells overriding from adding, which would
    // give about 0.1 or more.
    Input::SetAnalogAxis("Horizontal", -0.4f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, kTolerance) << "posted, no frame yet";
    Input::BeginFrame(kFrame);
    EXPECT_EQ(Input::GetAxis("Horizontal"), -0.4f);
    // The raw reading also passes the analog value through as it is, without rounding it to -1, 0
    // or 1.
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -0.4f);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);

    // No smoothing: the stick value is read as it comes.
    Input::SetAnalogAxis("Horizontal", 0.9f);
    Input::BeginFrame(kFrame);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.9f);

    // Back inside the dead zone the keys show again, having kept rising meanwhile.
    Input::SetAnalogAxis("Horizontal", 0.0005f);
    Input::BeginFrame(kFrame);
    // The keys rose during all three frames since the 0.5 reading, including the two in which the
    // stick hid them: 0.5 + 3 * 0.05.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.65f, kTolerance);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
}

TEST_F(InputAxes, AnalogValuesAreClampedAndNaNIsCentred) {
    // The edge of the dead zone belongs to it: 0.001 reads 0, while 0.002 comes through unchanged.
    const struct {
        float posted;
        float read;
    } cases[] = {
        {0.002f, 0.002f},
        {-0.002f, -0.002f},
        {0.001f, 0.0f},
        {-0.001f, 0.0f},
        {1.0f, 1.0f},
        {2.5f, 1.0f},
        {-7.0f, -1.0f},
        {std::numeric_limits<float>::infinity(), 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const auto& c : cases) {
        Input::Reset();
        Input::SetAnalogAxis("Vertical", c.posted);
        Input::BeginFrame(kFrame);
        EXPECT_EQ(Input::GetAxis("Vertical"), c.read) << c.posted;
        EXPECT_EQ(Input::GetAxisRaw("Vertical"), c.read) << c.posted;
    }
}

TEST_F(InputAxes, ReleaseAllCentresTheSticksAndLetsTheKeysFall) {
    Input::SetAnalogAxis("Horizontal", 0.8f);
    Input::PressKey(KeyCode::W);
    RunFrames("Vertical", 20);
    Input::ReleaseAll();
    Input::BeginFrame(kFrame);
    // The stick centres in a single frame, while W, only released, falls from 1 by one step of
    // 0.05.
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.95f, kTolerance);
}

TEST_F(InputAxes, ResetReturnsTheAxesToRest) {
    Input::PressKey(KeyCode::D);
    Input::SetAnalogAxis("Vertical", 0.5f);
    RunFrames("Horizontal", 10);
    Input::Reset();
    // Read before any frame: Reset takes effect at once, unlike posted events.
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
    // A frame after the reset would bring back a D still held as 0.05, or a kept stick value as
    // 0.5.
    Input::BeginFrame(kFrame);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
}

// Axes without snap slide through 0 at their sensitivity and let both keys cancel out by gravity.
TEST(InputAxisWithoutSnap, SlidesThroughZeroInsteadOfJumping) {
    InputAxisDefinition definition;
    definition.name = "Steer";
    definition.snap = false;
    definition.sensitivity = 2.0f;
    definition.gravity = 1.0f;
    InputAxis axis(definition);

    for (int i = 0; i < 60; ++i) {
        // The negative direction comes first, then the positive one; swapping the two bools would
        // still compile.
        axis.Update(false, true, kFrame);
    }
    // Sixty frames at sensitivity 2 would reach 2, so the value is held at 1. The steps below
    // build on this start, so a miss ends the test.
    ASSERT_EQ(axis.Value(), 1.0f);

    // Each step starts where the last one ended, so their order matters. Fifteen frames are 0.25
    // s, which moves the axis by 0.5 at sensitivity 2 and by 0.25 at gravity 1. With snap, the
    // first step would end at -0.5.
    const struct {
        bool negative;
        bool positive;
        int frames;
        float expected;
    } steps[] = {
        {true, false, 15, 0.5f},  // reversal at sensitivity 2
        {true, true, 15, 0.25f},  // both held: gravity 1
        {false, false, 15, 0.0f}, // nothing held: gravity 1, stops at 0
        {true, false, 15, -0.5f},
    };
    for (const auto& step : steps) {
        for (int i = 0; i < step.frames; ++i) {
            axis.Update(step.negative, step.positive, kFrame);
        }
        EXPECT_NEAR(axis.Value(), step.expected, kTolerance) << step.negative << step.positive;
    }
}

} // namespace
