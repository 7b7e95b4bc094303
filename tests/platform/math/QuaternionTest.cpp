/*
 * Tests rotations mostly by turning vectors and comparing where they land, since q and -q are the
 * same rotation and components alone can mislead. Euler angles, angle and axis, and direction
 * pairs are each converted to quaternions, and the first two back again. Interpolation is then
 * checked by the angle covered. Many cases sit where the maths breaks down: pitch at 90 degrees,
 * opposite vectors, zero vectors and zero quaternions.
 */
#include "platform/math/Quaternion.h"

#include "tests/platform/math/MathTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Quaternion, RotationsFollowTheLeftHandRule) {
    struct Case {
        Quaternion q;
        Vector3 v, expected;
    };
    // Sine and cosine of 30 degrees, for the partial turns below. The axis (5, 0, 0) must act like
    // a unit axis, and a zero axis must give no rotation at all.
    const float s30 = 0.5f, c30 = std::sqrt(3.0f) / 2.0f;
    const Case cases[] = {
        {Quaternion::identity, Vector3(1, 2, 3), Vector3(1, 2, 3)},
        {Quaternion::Euler(0, 90, 0), Vector3::forward, Vector3::right},
        {Quaternion::Euler(0, -90, 0), Vector3::forward, Vector3::left},
        {Quaternion::Euler(90, 0, 0), Vector3::forward, Vector3::down},
        {Quaternion::Euler(0, 0, 90), Vector3::right, Vector3::up},
        {Quaternion::AngleAxis(90, Vector3::right), Vector3::forward, Vector3::down},
        {Quaternion::AngleAxis(30, Vector3::right), Vector3::forward, Vector3(0, -s30, c30)},
        {Quaternion::AngleAxis(30, Vector3(5, 0, 0)), Vector3::forward, Vector3(0, -s30, c30)},
        {Quaternion::AngleAxis(-30, Vector3::right), Vector3::forward, Vector3(0, s30, c30)},
        {Quaternion::AngleAxis(180, Vector3::up), Vector3(1, 2, 3), Vector3(-1, 2, -3)},
        {Quaternion::AngleAxis(45, Vector3::zero), Vector3(1, 2, 3), Vector3(1, 2, 3)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Near(c.q * c.v, c.expected)) << c.q;
}

TEST(Quaternion, EulerAppliesRollThenPitchThenYaw) {
    struct Case {
        Vector3 euler, v, expected;
    };
    const Case cases[] = {
        // Pitch turns forward to down; the yaw afterwards leaves down alone.
        {{90, 90, 0}, Vector3::forward, Vector3::down},
        // Roll turns up to left, yaw then turns left to forward.
        {{0, 90, 90}, Vector3::up, Vector3::forward},
        // Roll turns right to up, pitch then turns up to forward.
        {{90, 0, 90}, Vector3::right, Vector3::forward},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.v, c.expected)) << c.euler;

    // Angles past a half or a whole turn are included, as Euler must accept them without wrapping
    // first.
    const Vector3 angles[] = {{10, 20, 30}, {-45, 170, 95}, {90, -30, 60}, {200, 400, -10}};
    for (const auto& e : angles) {
        // The rightmost factor acts first, so this reads roll about z, then pitch about x, then
        // yaw about y, all about fixed axes.
        const Quaternion composed = Quaternion::AngleAxis(e.y, Vector3::up) *
                                    Quaternion::AngleAxis(e.x, Vector3::right) *
                                    Quaternion::AngleAxis(e.z, Vector3::forward);
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), composed)) << e;
    }
}

TEST(Quaternion, EulerAnglesRoundTrip) {
    struct Case {
        Vector3 in, expected;
    };
    // Each pitch lies within 90 degrees of level, so the same triple comes back, only wrapped into
    // 0 to 360: -89 becomes 271 and -400 becomes -400 + 720 = 320.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{45, 180, 270}, {45, 180, 270}},
        {{89, 10, 20}, {89, 10, 20}},
        {{-89, 200, 5}, {271, 200, 5}},
        {{30, 370, -400}, {30, 10, 320}},
        {{0, 359.5f, 0}, {0, 359.5f, 0}},
        {{-0.01f, 0, 0}, {359.99f, 0, 0}},
    };
    for (const auto& c : cases) {
        const Vector3 out = Quaternion::Euler(c.in).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(out[i], 0.0f) << c.in;
            EXPECT_LT(out[i], 360.0f) << c.in;
            // Compared as angles, because a result just under 360 is as good as one just above 0.
            EXPECT_NEAR(Mathf::DeltaAngle(out[i], c.expected[i]), 0.0f, 2e-3f) << c.in << " -> " << out;
        }
    }
}

TEST(Quaternion, EulerAnglesAtNinetyDegreePitchFoldRollIntoYaw) {
    struct Case {
        Vector3 in;
        float pitch, yaw;
    };
    // Looking straight down or up, yaw and roll turn about the same line, so only their
    // combination can be recovered. At pitch 90 it is yaw minus roll, 30 - 45 = -15, reported as
    // 345; at -90 it is yaw plus roll, 10 + 20 = 30.
    const Case cases[] = {
        {{90, 30, 0}, 90, 30}, {{90, 30, 45}, 90, 345}, {{-90, 10, 20}, 270, 30},
        {{270, 0, 0}, 270, 0}, {{90, 0, -90}, 90, 90},
    };
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::Euler(c.in);
        const Vector3 out = q.eulerAngles();
        // -90 and 270 are the same pitch, and the reported one is 270.
        EXPECT_FLOAT_EQ(out.x, c.pitch) << c.in;
        EXPECT_NEAR(Mathf::DeltaAngle(out.y, c.yaw), 0.0f, 2e-3f) << c.in << " -> " << out;
        EXPECT_EQ(out.z, 0.0f) << c.in;
        // The triple may differ from the input, but it has to rebuild the same rotation.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(out), q)) << c.in << " -> " << out;
    }
}

TEST(Quaternion, EulerAnglesReproduceTheRotationOverAGrid) {
    // Includes pitches beyond +-90, which come back as a different but equivalent triple.
    for (float x = -180; x <= 180; x += 15) {
        // 25 pitches by 9 yaws by 9 rolls make 2025 rotations. The steps are whole numbers, which
        // floats hold exactly, so the loops do reach 180.
        for (float y = -180; y <= 180; y += 45) {
            for (float z = -180; z <= 180; z += 45) {
                const Quaternion q = Quaternion::Euler(x, y, z);
                const Vector3 out = q.eulerAngles();
                // ASSERT ends the test at the first bad triple instead of printing hundreds.
                ASSERT_TRUE(SameRotation(Quaternion::Euler(out), q, 2e-3f))
                    << Vector3(x, y, z) << " -> " << out;
            }
        }
    }
}

TEST(Quaternion, ToAngleAxisInvertsAngleAxis) {
    struct Case {
        float angle;
        Vector3 axis;
        float expectedAngle;
        Vector3 expectedAxis;
    };
    // (1, 1, 0) scaled to unit length is (r, r, 0), as the axis comes back normalised.
    const float r = std::sqrt(0.5f);
    // The angle comes back between 0 and 180, with the axis flipped where needed: -30 about
    // forward is 30 about back. No rotation has no axis of its own, and right stands in for it.
    const Case cases[] = {
        {40, Vector3(1, 1, 0), 40, Vector3(r, r, 0)},
        {270, Vector3::up, 90, Vector3::down}, // the shorter way round
        {-30, Vector3::forward, 30, Vector3::back},
        {0, Vector3::up, 0, Vector3::right},
    };
    for (const auto& c : cases) {
        // -1 is never a valid result, so an output left unwritten fails even in the row that
        // expects 0.
        float angle = -1;
        Vector3 axis;
        Quaternion::AngleAxis(c.angle, c.axis).ToAngleAxis(angle, axis);
        EXPECT_NEAR(angle, c.expectedAngle, 1e-3f) << c.angle;
        EXPECT_TRUE(Near(axis, c.expectedAxis)) << c.angle;
    }
}

TEST(Quaternion, CompositionAppliesTheRightOperandFirst) {
    const Quaternion a = Quaternion::Euler(10, 60, -20);
    const Quaternion b = Quaternion::Euler(-35, 5, 80);
    const Vector3 v(1, -2, 0.5f);
    EXPECT_TRUE(Near((a * b) * v, a * (b * v)));
    Quaternion c = a;
    // c *= b must put b on the right, c * b, so b acts before the old c. Swapping the two would
    // give another rotation here.
    c *= b;
    EXPECT_TRUE(SameRotation(c, a * b));
}

TEST(Quaternion, InverseUndoesTheRotation) {
    const Quaternion q = Quaternion::Euler(33, -71, 12);
    const Vector3 v(3, 1, -2);
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * v), v));
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity));
    // Not unit length: the product must still be exactly the unit identity, not a scaled one.
    const Quaternion scaled(q.x * 3, q.y * 3, q.z * 3, q.w * 3);
    // scaled has length 3. Its conjugate alone would give w = 9, so Inverse has to divide by the
    // squared length, 9.
    const Quaternion p = Quaternion::Inverse(scaled) * scaled;
    EXPECT_NEAR(p.w, 1.0f, 1e-5f);
    // This is the squared length of the vector part; 1e-10 allows a length of 1e-5.
    EXPECT_NEAR(p.x * p.x + p.y * p.y + p.z * p.z, 0.0f, 1e-10f);
}

TEST(Quaternion, AngleBetweenRotations) {
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::Euler(0, 30, 0)), 30.0f, 1e-4f);
    // A 270 degree turn is 90 the other way, and Angle reports the smaller.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::AngleAxis(270, Vector3::up)), 90.0f,
                1e-3f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 50, 0)), 40.0f, 1e-3f);
    // Tiny angles are where acos of a dot product would fall apart.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::AngleAxis(0.01f, Vector3::up)), 0.01f,
                1e-5f);
    const Quaternion q = Quaternion::Euler(20, 40, 60);
    // Negating all four components leaves the rotation unchanged, so the angle must be 0 and not
    // 360.
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion(-q.x, -q.y, -q.z, -q.w)), 0.0f, 1e-3f);
}

TEST(Quaternion, EqualityIgnoresSignAndTinyDifferences) {
    const Quaternion q = Quaternion::Euler(20, 40, 60);
    EXPECT_TRUE(q == Quaternion(-q.x, -q.y, -q.z, -q.w));
    // The limit for equality lies somewhere between 0.05 and 1 degree, so == is no test of exact
    // components.
    EXPECT_TRUE(Quaternion::identity == Quaternion::AngleAxis(0.05f, Vector3::up));
    EXPECT_TRUE(Quaternion::identity != Quaternion::AngleAxis(1.0f, Vector3::up));
}

TEST(Quaternion, FromToRotationTakesTheShortestTurn) {
    struct Case {
        Vector3 from, to;
    };
    // For opposite vectors the cross product is zero and gives no axis, though any perpendicular
    // one would do. The last row comes so close to that case that its cross product is tiny and
    // easily lost to rounding.
    const Case cases[] = {
        {Vector3::forward, Vector3::right},
        {Vector3(1, 2, 3), Vector3(-2, 0.5f, 1)},
        {Vector3::up, Vector3(0, 5, 0)},      // parallel
        {Vector3(1, 2, 3), Vector3(2, 4, 6)}, // parallel, different lengths
        {Vector3::forward, Vector3::back},    // anti-parallel
        {Vector3::right, Vector3::left},
        {Vector3::up, Vector3::down},
        {Vector3(1, 2, 3), Vector3(-1, -2, -3)},
        {Vector3(1, 0, 0), Vector3(-1, 1e-7f, 0)}, // nearly anti-parallel
    };
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_NEAR(std::sqrt(Quaternion::Dot(q, q)), 1.0f, 1e-5f) << c.from << " " << c.to;
        EXPECT_TRUE(Near(q * c.from.normalized(), c.to.normalized())) << c.from << " " << c.to;
        // The turn must be no larger than the angle between the vectors. Extra twist would still
        // carry from onto to, but would show here.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), Vector3::Angle(c.from, c.to), 1e-2f);
    }
    // A zero vector has no direction to turn from, so the result is no rotation.
    EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(Vector3::zero, Vector3::up), Quaternion::identity));
}

TEST(Quaternion, LookRotationPointsForwardAndKeepsUpUpright) {
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward), Quaternion::identity));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::back), Quaternion::Euler(0, 180, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::zero), Quaternion::identity));
    // A custom up rolls the result.
    EXPECT_TRUE(
        Near(Quaternion::LookRotation(Vector3::forward, Vector3::right) * Vector3::up, Vector3::right));

    // The last two point almost straight down and up, where the cross product with up is short and
    // must still give a clean right axis.
    const Vector3 dirs[] = {{1, 1, 1}, {-3, 0.5f, -2}, {0, -1, 0.01f}, {0.2f, 10, 0}};
    for (const auto& d : dirs) {
        const Quaternion q = Quaternion::LookRotation(d, Vector3::up);
        const Vector3 f = d.normalized();
        EXPECT_TRUE(Near(q * Vector3::forward, f, 1e-5f)) << d;
        // Right is horizontal and up leans towards world up.
        EXPECT_TRUE(Near(q * Vector3::right, Vector3::Cross(Vector3::up, f).normalized(), 1e-4f)) << d;
        // Forward and a horizontal right still allow an upside-down frame; this rules it out.
        EXPECT_GT(Vector3::Dot(q * Vector3::up, Vector3::up), 0.0f) << d;
    }
    // Up parallel to forward still yields a valid rotation facing forward.
    for (const Vector3& d : {Vector3::up, Vector3::down}) {
        // Here the cross product of up and d is zero, so right cannot come from it. The roll is
        // left open and only unit length and facing are checked.
        const Quaternion q = Quaternion::LookRotation(d, Vector3::up);
        EXPECT_NEAR(std::sqrt(Quaternion::Dot(q, q)), 1.0f, 1e-5f);
        EXPECT_TRUE(Near(q * Vector3::forward, d)) << d;
    }
}

TEST(Quaternion, SlerpHitsEndpointsAndMovesAtConstantSpeed) {
    const Quaternion a = Quaternion::Euler(10, 20, 30);
    const Quaternion b = Quaternion::Euler(-40, 100, 5);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0), a));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 1), b));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2), b)); // clamped
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -1), a));
    // At constant speed the angle from a grows in step with t, so t = 0.25 must cover a quarter of
    // total. A plain normalised blend would drift from this between the ends.
    const float total = Quaternion::Angle(a, b);
    for (const float t : {0.25f, 0.5f, 0.9f}) {
        EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, b, t)), total * t, 1e-2f) << t;
    }
    // The short way: 270 degrees one way is 90 the other.
    EXPECT_TRUE(
        SameRotation(Quaternion::Slerp(Quaternion::identity, Quaternion::AngleAxis(270, Vector3::up), 0.5f),
                     Quaternion::AngleAxis(-45, Vector3::up)));
    // t is not clamped here, so 40 degrees times 1.5 goes on to 60.
    EXPECT_TRUE(SameRotation(
        Quaternion::SlerpUnclamped(Quaternion::identity, Quaternion::AngleAxis(40, Vector3::up), 1.5f),
        Quaternion::AngleAxis(60, Vector3::up)));
    // Nearly identical inputs take the lerp path and stay unit length.
    const Quaternion near = Quaternion::Slerp(a, a * Quaternion::AngleAxis(0.01f, Vector3::up), 0.5f);
    // Dot(near, near) is the squared length, so 1 means unit length.
    EXPECT_NEAR(Quaternion::Dot(near, near), 1.0f, 1e-5f);
}

TEST(Quaternion, LerpStaysUnitAndTakesTheShortWay) {
    const Quaternion a = Quaternion::identity;
    const Quaternion b = Quaternion::AngleAxis(270, Vector3::up);
    // The short way from 0 to 270 is -90, and half of it is -45. At t = 0.5 both ends weigh the
    // same, so a normalised blend lands on the true middle.
    const Quaternion mid = Quaternion::Lerp(a, b, 0.5f);
    EXPECT_NEAR(Quaternion::Dot(mid, mid), 1.0f, 1e-5f);
    EXPECT_TRUE(SameRotation(mid, Quaternion::AngleAxis(-45, Vector3::up), 1e-2f));
    // t = 3 is clamped to 1 and ends on b.
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 3), b));
}

TEST(Quaternion, RotateTowardsStepsByAtMostTheLimit) {
    const Quaternion from = Quaternion::identity;
    const Quaternion to = Quaternion::Euler(0, 90, 0);
    // 30 of the 90 degrees are used up, leaving the result a third of the way.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(from, to, 30), Quaternion::Euler(0, 30, 0)));
    // The limit of 100 exceeds the 90 degrees left, so it must stop at to without overshooting.
    // The components are compared exactly, so that a caller stepping repeatedly really arrives.
    const Quaternion done = Quaternion::RotateTowards(from, to, 100);
    EXPECT_EQ(done.x, to.x);
    EXPECT_EQ(done.y, to.y);
    EXPECT_EQ(done.z, to.z);
    EXPECT_EQ(done.w, to.w);
}

TEST(Quaternion, NormalizeFixesLengthAndMapsZeroToIdentity) {
    // Length sqrt(8) brings it to about (0, 0.707, 0, 0.707). Those are the sine and cosine of 45
    // degrees, half the angle, so it is a 90 degree turn about up.
    const Quaternion q(0, 2, 0, 2);
    EXPECT_NEAR(Quaternion::Dot(q.normalized(), q.normalized()), 1.0f, 1e-6f);
    EXPECT_TRUE(SameRotation(q.normalized(), Quaternion::AngleAxis(90, Vector3::up)));
    // Length 0 cannot be divided out, so Normalize has to fall back to identity instead of
    // producing NaN.
    Quaternion z(0, 0, 0, 0);
    z.Normalize();
    EXPECT_TRUE(SameRotation(z, Quaternion::identity));
    // A default-constructed quaternion is already the identity, not all zeros.
    EXPECT_TRUE(SameRotation(Quaternion(), Quaternion::identity));
}

} // namespace
