/*
 * Checks the scalar helpers: interpolation, clamping, rounding, wrapping, angles and smoothing.
 * Most tests walk a table of inputs and expected results chosen at the borders, such as reversed
 * or empty ranges, exact halves and full turns. The stepping tests instead feed each result back
 * in and check every step as well as the end.
 */
#include "platform/math/Mathf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// a, b and t are the arguments in call order. Tables for two-argument functions put 0 in t and
// never read it.
struct FloatCase {
    float a, b, t, expected;
};

TEST(Mathf, LerpClampsTButLerpUnclampedExtrapolates) {
    const FloatCase clamped[] = {{0, 10, -1, 0}, {0, 10, 0.25f, 2.5f}, {0, 10, 2, 10}, {10, 0, 1.5f, 0}};
    for (const auto& c : clamped)
        EXPECT_FLOAT_EQ(Mathf::Lerp(c.a, c.b, c.t), c.expected) << c.t;
    // The last row runs downwards: 10 + (0 - 10) * 1.5 = -5. The clamped table stops the same
    // input at 0.
    const FloatCase unclamped[] = {{0, 10, -1, -10}, {0, 10, 2, 20}, {10, 0, 1.5f, -5}};
    for (const auto& c : unclamped)
        EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(c.a, c.b, c.t), c.expected) << c.t;
}

TEST(Mathf, InverseLerpClampsAndHandlesEmptyRange) {
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(0, 10, 2.5f), 0.25f);
    // A reversed range works too: (2.5 - 10) / (0 - 10) = 0.75.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 0, 2.5f), 0.75f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(0, 10, 15), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(0, 10, -5), 0.0f);
    // Equal ends would mean dividing 0 by 0; the result has to be 0 and not NaN.
    EXPECT_EQ(Mathf::InverseLerp(3, 3, 3), 0.0f);
}

TEST(Mathf, SignTreatsBothZerosAsPositive) {
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(1e-30f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-1e-30f), -1.0f);
    EXPECT_EQ(Mathf::Sign(-Mathf::Infinity), -1.0f);
}

TEST(Mathf, Clamp) {
    EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(Mathf::Clamp(-5.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(Mathf::Clamp(0.5f, 0.0f, 1.0f), 0.5f);
    EXPECT_EQ(Mathf::Clamp(7, -3, 3), 3);
    EXPECT_EQ(Mathf::Clamp(-7, -3, 3), -3);
    EXPECT_EQ(Mathf::Clamp01(1.0001f), 1.0f);
    EXPECT_EQ(Mathf::Clamp01(-0.0001f), 0.0f);
}

TEST(Mathf, MinMaxOfLists) {
    EXPECT_EQ(Mathf::Min({3.0f, -1.0f, 2.0f}), -1.0f);
    EXPECT_EQ(Mathf::Max({3.0f, -1.0f, 7.0f}), 7.0f);
    EXPECT_EQ(Mathf::Min({4, 2, 9}), 2);
    // The element type is spelled out because empty braces give nothing to deduce it from. An
    // empty list yields 0.
    EXPECT_EQ(Mathf::Max(std::initializer_list<float>{}), 0.0f);
}

TEST(Mathf, MoveTowardsLandsExactlyOnTarget) {
    struct Case {
        float from, to, step;
        int maxSteps;
    };
    // maxSteps is the distance over the step, rounded up: 1.0 / 0.3 needs 4. The first row gets 4
    // rather than 3 because adding 0.1f three times may miss 0.3f by a rounding error. Starting on
    // the target takes no step.
    const Case cases[] = {
        {0.0f, 0.3f, 0.1f, 4}, {0.0f, -1.0f, 0.3f, 4}, {5.0f, 5.05f, 0.1f, 1}, {2.0f, 2.0f, 0.5f, 0}};
    for (const auto& c : cases) {
        float v = c.from;
        int steps = 0;
        // The step limit ends the loop if the target is never hit exactly. It allows one step
        // beyond maxSteps, so the check after the loop can fail.
        while (v != c.to && steps <= c.maxSteps) {
            const float next = Mathf::MoveTowards(v, c.to, c.step);
            EXPECT_LE(std::fabs(next - v), c.step * 1.0001f);
            EXPECT_LE(std::fabs(c.to - next), std::fabs(c.to - v)) << "moved away from target";
            v = next;
            ++steps;
        }
        EXPECT_EQ(v, c.to) << "from " << c.from;
        EXPECT_LE(steps, c.maxSteps);
    }
}

TEST(Mathf, Approximately) {
    struct Case {
        float a, b;
        bool expected;
    };
    // The tolerance grows with the values: 0.5 apart is equal at 1e6, yet 0.00001 apart is not at
    // 1. Near zero a tiny floor remains, which takes in 1e-40 but not 1e-30.
    const Case cases[] = {
        {1.0f, 1.0f + 1e-7f, true},     {1.0f, 1.00001f, false},   {1e6f, 1e6f + 0.5f, true},
        {1e6f, 1e6f + 2.0f, false},     {0.0f, 1e-40f, true},      {0.0f, 1e-30f, false},
        {1e-30f, 1.0000005e-30f, true}, {1e-30f, 1.1e-30f, false}, {-1.0f, 1.0f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(Mathf, RoundingHalvesGoToEven) {
    struct Case {
        float f;
        int expected;
    };
    // 0.5 and 2.5 go down, 1.5 and 3.5 go up, each to the even neighbour. Floats near 1e7 are 1
    // apart, so rounding by adding 0.5 and flooring would turn 10000001 into 10000002.
    const Case cases[] = {{0.5f, 0},  {1.5f, 2},    {2.5f, 2},   {3.5f, 4},
                          {-0.5f, 0}, {-1.5f, -2},  {-2.5f, -2}, {2.49f, 2},
                          {2.51f, 3}, {-2.51f, -3}, {7.0f, 7},   {1e7f + 1.0f, 10000001}};
    for (const auto& c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.f), c.expected) << c.f;
        EXPECT_EQ(Mathf::Round(c.f), static_cast<float>(c.expected)) << c.f;
    }
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::CeilToInt(1.01f), 2);
}

TEST(Mathf, RepeatAndPingPongWrap) {
    // -10 wraps to 350, where fmod would keep the sign and give -10. A whole multiple such as 720
    // gives 0, not 360.
    const FloatCase repeat[] = {{370, 360, 0, 10}, {-10, 360, 0, 350}, {720, 360, 0, 0}, {2.5f, 1, 0, 0.5f}};
    for (const auto& c : repeat)
        EXPECT_NEAR(Mathf::Repeat(c.a, c.b), c.expected, 1e-4f) << c.a;
    // With length 2 the pattern repeats every 4: 3 is on the way back, 4 - 3 = 1, and -1 acts like
    // 3.
    const FloatCase pingPong[] = {{1, 2, 0, 1}, {3, 2, 0, 1}, {4, 2, 0, 0}, {5, 2, 0, 1}, {-1, 2, 0, 1}};
    for (const auto& c : pingPong)
        EXPECT_NEAR(Mathf::PingPong(c.a, c.b), c.expected, 1e-5f) << c.a;
}

TEST(Mathf, DeltaAngleTakesTheShortWayRound) {
    // Results lie above -180 and up to 180, so a half turn is +180 in both directions. For 0 to
    // 190 the short way is 190 - 360 = -170.
    const FloatCase cases[] = {{10, 350, 0, -20}, {350, 10, 0, 20}, {0, 180, 0, 180}, {0, -180, 0, 180},
                               {0, 190, 0, -170}, {0, 540, 0, 180}, {1080, 0, 0, 0},  {-720, 45, 0, 45}};
    for (const auto& c : cases)
        EXPECT_NEAR(Mathf::DeltaAngle(c.a, c.b), c.expected, 1e-4f) << c.a << "->" << c.b;
    // Halfway along the +20 degree turn is 360, which is not wrapped back to 0.
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.5f), 360.0f, 1e-4f);
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 5), 355.0f, 1e-4f);
    EXPECT_EQ(Mathf::MoveTowardsAngle(350, 10, 30), 10.0f);
}

TEST(Mathf, SmoothStepEasesAndClamps) {
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5.0f);
    // The curve is 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625, times 10.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.25f), 1.5625f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 2.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, -1.0f), 0.0f);
}

TEST(Mathf, SmoothDampConvergesWithoutOvershootAndRespectsMaxSpeed) {
    const float dt = 1.0f / 60.0f;
    for (const float maxSpeed : {Mathf::Infinity, 5.0f}) {
        // SmoothDamp updates velocity through the reference, so the same variable must be passed
        // on each step and start at 0 for each run. 600 steps make 10 seconds, ample even at 5
        // units a second, which needs at least 2.
        float v = 0.0f, velocity = 0.0f;
        for (int i = 0; i < 600; ++i) {
            const float next = Mathf::SmoothDamp(v, 10.0f, velocity, 0.3f, maxSpeed, dt);
            ASSERT_GE(next, v) << "step " << i;
            ASSERT_LE(next, 10.0f) << "overshoot at step " << i;
            ASSERT_LE((next - v) / dt, maxSpeed * 1.01f) << "step " << i;
            v = next;
        }
        EXPECT_NEAR(v, 10.0f, 1e-3f) << maxSpeed;
    }
    // A zero time step must not move or divide by zero.
    float velocity = 0.0f;
    EXPECT_EQ(Mathf::SmoothDamp(1.0f, 5.0f, velocity, 0.3f, Mathf::Infinity, 0.0f), 1.0f);
}

TEST(Mathf, PowersOfTwo) {
    EXPECT_FALSE(Mathf::IsPowerOfTwo(0));
    EXPECT_TRUE(Mathf::IsPowerOfTwo(1));
    EXPECT_FALSE(Mathf::IsPowerOfTwo(6));
    EXPECT_TRUE(Mathf::IsPowerOfTwo(1 << 30));
    EXPECT_FALSE(Mathf::IsPowerOfTwo(-8));
    // Anything up to 1 gives 1, exact powers stay as they are, and 1025 goes up to 2048.
    const int next[][2] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {1000, 1024}, {1024, 1024}, {1025, 2048}};
    for (const auto& c : next)
        EXPECT_EQ(Mathf::NextPowerOfTwo(c[0]), c[1]) << c[0];
}

} // namespace
