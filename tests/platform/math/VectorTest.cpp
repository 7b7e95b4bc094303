/*
 * Checks the arithmetic, geometry and motion helpers of Vector2, Vector3 and Vector4 on
 * hand-computed values. Vector == allows for rounding, so EXPECT_EQ on two vectors is a near
 * match, while EXPECT_EQ on a single component is exact. The first test fixes how wide that
 * tolerance is, and many of the others lean on it; where a result must be exact, components are
 * compared one by one.
 */
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

#include "tests/platform/math/MathTestHelpers.h"

#include <gtest/gtest.h>

namespace {

// Evaluated by the compiler, so the build stops if the constants or these operators lose
// constexpr.
static_assert(Vector3::up + Vector3::down == Vector3::zero, "constants are usable at compile time");

TEST(Vector, EqualityToleratesRoundingNoise) {
    // A gap near 1e-6 counts as equal and one of 1e-4 does not, so the tolerance lies between
    // them.
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000001f));
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.0001f));
    EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1, 2.0001f, 3));
    EXPECT_TRUE(Vector2(0.1f + 0.2f, 0) == Vector2(0.3f, 0));
    EXPECT_FALSE(Vector2(0, 0) == Vector2(1e-4f, 0));
    EXPECT_TRUE(Vector4(1, 1, 1, 1) == Vector4(1, 1, 1, 1.000001f));
}

TEST(Vector, IndexingReadsAndWritesComponents) {
    Vector3 v(1, 2, 3);
    v[2] = 9;
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 2.0f);
    EXPECT_EQ(v.z, 9.0f);
    Vector4 w(1, 2, 3, 4);
    w[3] = 8;
    EXPECT_EQ(w.w, 8.0f);
    Vector2 u(5, 6);
    u[0] = 7;
    EXPECT_EQ(u.x, 7.0f);
}

TEST(Vector, NormalizedIsUnitOrZeroForTinyVectors) {
    EXPECT_FLOAT_EQ(Vector3(3, 4, 12).normalized().magnitude(), 1.0f);
    // A length of 1e-6 gives zero and 2e-5 still gives a unit vector, so the cut-off lies between
    // the two.
    EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero);
    EXPECT_EQ(Vector3(2e-5f, 0, 0).normalized(), Vector3::right);
    EXPECT_EQ(Vector2(0, -1e-6f).normalized(), Vector2::zero);
    Vector3 v(0, 0, -5);
    v.Normalize();
    EXPECT_EQ(v, Vector3::back);
}

TEST(Vector, ConversionsKeepOrDropComponents) {
    const Vector3 v3(Vector2(1, 2));
    EXPECT_EQ(v3.z, 0.0f);
    EXPECT_EQ(Vector2(Vector3(1, 2, 3)), Vector2(1, 2));
    const Vector4 p(Vector3(1, 2, 3), 1.0f);
    EXPECT_EQ(p, Vector4(1, 2, 3, 1));
    EXPECT_EQ(Vector4(Vector3(1, 2, 3)).w, 0.0f);
    EXPECT_EQ(Vector3(Vector4(1, 2, 3, 4)), Vector3(1, 2, 3));
}

TEST(Vector, ArithmeticOperators) {
    Vector3 v(1, 2, 3);
    EXPECT_EQ(v * 2.0f, Vector3(2, 4, 6));
    EXPECT_EQ(2.0f * v, Vector3(2, 4, 6));
    EXPECT_EQ(v / 2.0f, Vector3(0.5f, 1, 1.5f));
    EXPECT_EQ(-v + v, Vector3::zero);
    // Step by step: (2, 3, 4), (2, 3, 3), (6, 9, 9), then (3, 4.5, 4.5).
    v += Vector3::one;
    v -= Vector3(0, 0, 1);
    v *= 3.0f;
    v /= 2.0f;
    EXPECT_EQ(v, Vector3(3, 4.5f, 4.5f));
    EXPECT_EQ(Vector3::Scale(Vector3(1, 2, 3), Vector3(4, 5, 6)), Vector3(4, 10, 18));
    EXPECT_EQ(Vector3::Min(Vector3(1, 5, 3), Vector3(4, 2, 6)), Vector3(1, 2, 3));
    EXPECT_EQ(Vector3::Max(Vector3(1, 5, 3), Vector3(4, 2, 6)), Vector3(4, 5, 6));
}

TEST(Vector, CrossFollowsTheLeftHandedAxes) {
    EXPECT_EQ(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward);
    EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right);
    EXPECT_EQ(Vector3::Cross(Vector3::forward, Vector3::right), Vector3::up);
    // Swapping the operands of the first case flips the sign.
    EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::right), Vector3::back);
}

TEST(Vector, AnglesInDegrees) {
    struct Case {
        Vector3 from, to;
        float expected;
    };
    const Case cases[] = {
        {Vector3::right, Vector3::up, 90},
        {Vector3::right, Vector3::left, 180},
        {Vector3::forward, Vector3(0, 0, 7), 0},
        {Vector3(1, 0, 0), Vector3(1, 1, 0), 45},
        {Vector3::zero, Vector3::up, 0},                        // degenerate, not NaN
        {Vector3(1, 0, 0), Vector3(1, 1e-4f, 0), 0.005729578f}, // small angles keep precision
    };
    for (const auto& c : cases) {
        // The margin grows with the angle, about 0.0018 at 180 degrees but 1e-5 for the smallest
        // case. The cosine of that small angle is 1 - 5e-9, which a float rounds to 1, so an angle
        // taken from an arccosine in float would come out as 0 and fail.
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.expected, 1e-5f + c.expected * 1e-5f)
            << c.from << " " << c.to;
    }
    EXPECT_NEAR(Vector2::Angle(Vector2::right, Vector2(-1, -1)), 135.0f, 1e-4f);
    // Counter-clockwise is positive, and a positive yaw turns forward towards right.
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f, 1e-5f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::up, Vector2::right), -90.0f, 1e-5f);
    // Opposite vectors have no natural sign; the result must be +180, not -180.
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::left), 180.0f, 1e-5f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90.0f, 1e-5f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::down), -90.0f, 1e-5f);
}

TEST(Vector, ProjectionAndReflection) {
    // The target's length must cancel out: dot 6 over squared length 4 gives 1.5, times (2, 0, 0)
    // is (3, 0, 0).
    EXPECT_EQ(Vector3::Project(Vector3(3, 4, 0), Vector3(2, 0, 0)), Vector3(3, 0, 0));
    // Nothing to project onto gives zero instead of 0/0.
    EXPECT_EQ(Vector3::Project(Vector3(3, 4, 0), Vector3::zero), Vector3::zero);
    EXPECT_EQ(Vector3::ProjectOnPlane(Vector3(3, 4, 5), Vector3(0, 3, 0)), Vector3(3, 0, 5));
    EXPECT_EQ(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up), Vector3(1, 1, 0));
    EXPECT_EQ(Vector2::Reflect(Vector2(1, -2), Vector2::up), Vector2(1, 2));
    EXPECT_EQ(Vector2::Project(Vector2(3, 4), Vector2(0, 5)), Vector2(0, 4));
    EXPECT_EQ(Vector2::Perpendicular(Vector2::right), Vector2::up);
    EXPECT_EQ(Vector4::Project(Vector4(1, 2, 3, 4), Vector4(0, 0, 0, 2)), Vector4(0, 0, 0, 4));
}

TEST(Vector, LerpClampsAndLerpUnclampedExtrapolates) {
    EXPECT_EQ(Vector3::Lerp(Vector3::zero, Vector3(10, 20, 30), 1.5f), Vector3(10, 20, 30));
    EXPECT_EQ(Vector3::Lerp(Vector3::zero, Vector3(10, 20, 30), -1.0f), Vector3::zero);
    EXPECT_EQ(Vector3::LerpUnclamped(Vector3::zero, Vector3(10, 20, 30), 1.5f), Vector3(15, 30, 45));
    EXPECT_EQ(Vector2::Lerp(Vector2::zero, Vector2::one, 2.0f), Vector2::one);
    EXPECT_EQ(Vector4::Lerp(Vector4::zero, Vector4::one, 0.5f), Vector4::one * 0.5f);
}

TEST(Vector, MoveTowardsLandsExactlyAndClampMagnitudeCaps) {
    const Vector3 target(0.3f, -0.4f, 0.0f); // 0.5 away
    Vector3 v = Vector3::zero;
    // Steps of 0.2 cover 0.5 in three moves: 0.2, 0.4, then the remaining 0.1. Components are
    // compared because vector == would also accept a near miss.
    for (int i = 0; i < 5 && !(v.x == target.x && v.y == target.y && v.z == target.z); ++i) {
        const Vector3 next = Vector3::MoveTowards(v, target, 0.2f);
        EXPECT_LE(Vector3::Distance(next, v), 0.2f + 1e-6f);
        v = next;
    }
    EXPECT_TRUE(v.x == target.x && v.y == target.y && v.z == target.z) << v;
    const Vector2 v2 = Vector2::MoveTowards(Vector2::zero, Vector2(3, 4), 1.0f);
    EXPECT_EQ(v2, Vector2(0.6f, 0.8f));
    EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 0, 10), 2.0f), Vector3(0, 0, 2));
    EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 1, 0), 2.0f), Vector3(0, 1, 0));
    EXPECT_EQ(Vector2::ClampMagnitude(Vector2(3, 4), 1.0f), Vector2(0.6f, 0.8f));
}

TEST(Vector, SmoothDampReachesTargetWithoutOvershoot) {
    const Vector3 target(10, -5, 2);
    Vector3 v = Vector3::zero, velocity = Vector3::zero;
    const float dt = 1.0f / 60.0f;
    float lastDistance = Vector3::Distance(v, target);
    for (int i = 0; i < 600; ++i) {
        // v and velocity live outside the loop, so each step starts from what the last one left.
        // 600 steps of 1/60 s make 10 s, forty times the smoothing time of 0.25.
        v = Vector3::SmoothDamp(v, target, velocity, 0.25f, 20.0f, dt);
        const float d = Vector3::Distance(v, target);
        // ASSERT ends the test at the first bad step instead of reporting up to 600 of them.
        ASSERT_LE(d, lastDistance + 1e-6f) << "step " << i;
        // Overshooting would put v on the far side of target along the start direction.
        ASSERT_LE(Vector3::Dot(v - target, target), 1e-4f) << "step " << i;
        lastDistance = d;
    }
    EXPECT_TRUE(Near(v, target, 1e-3f));
}

} // namespace
