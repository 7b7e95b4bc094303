/*
 * Gives the math tests printable vectors and quaternions and two tolerant comparisons. Near and
 * SameRotation return an AssertionResult, so a failing EXPECT_TRUE shows the values and not just
 * "false".
 */
#pragma once

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable failure output for the math types.
inline std::ostream& operator<<(std::ostream& os, const Vector2& v) {
    return os << '(' << v.x << ", " << v.y << ')';
}
inline std::ostream& operator<<(std::ostream& os, const Vector3& v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}
inline std::ostream& operator<<(std::ostream& os, const Quaternion& q) {
    return os << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

inline testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tol = 1e-5f) {
    // The tolerance bounds the length of the difference, not each component. A NaN distance fails,
    // since NaN <= tol is false.
    if (Vector3::Distance(actual, expected) <= tol)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual << " is not within " << tol << " of " << expected;
}

// Same rotation (q and -q alike), measured as the angle between them.
inline testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected,
                                             float tolDeg = 1e-3f) {
    const float angle = Quaternion::Angle(actual, expected);
    // An angle exactly at the limit passes; a NaN angle fails for the same reason as in Near.
    if (angle <= tolDeg)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual << " differs from " << expected << " by " << angle << " deg";
}
