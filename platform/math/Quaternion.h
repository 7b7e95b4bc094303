#pragma once

// World convention for the whole engine: left-handed, x right, y up, z forward.
// A positive rotation about an axis follows the left-hand rule: with the left thumb along
// the axis, the fingers curl in the positive direction. So a positive yaw (about +y) turns
// forward towards right, a positive pitch (about +x) turns forward towards down, and a
// positive roll (about +z) turns right towards up.
// Angles in the API are degrees. Euler angles apply z (roll) first, then x (pitch), then
// y (yaw): Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
// The quaternion algebra itself is the textbook one; the handedness only lives in how
// the axes are drawn, so no formula here needs a sign flip.

#include "platform/math/Mathf.h"
#include "platform/math/Vector3.h"

#include <cmath>

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // Default is the identity rotation, so an untouched Quaternion is usable.
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static const Quaternion identity;

    // Rotation about z, then x, then y, all in degrees.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(const Vector3& eulerDeg) { return Euler(eulerDeg.x, eulerDeg.y, eulerDeg.z); }
    // Degrees, each in [0, 360), such that Euler(q.eulerAngles()) is the same rotation as q.
    // At a pitch of +-90 degrees roll is folded into yaw and reported as 0.
    Vector3 eulerAngles() const;

    // axis need not be normalised; a zero axis gives the identity.
    static Quaternion AngleAxis(float angleDeg, const Vector3& axis);
    // angleDeg in [0, 180]; axis is a unit vector (right for the identity).
    void ToAngleAxis(float& angleDeg, Vector3& axis) const;

    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Inverse rotation; also correct for quaternions that are not unit length.
    static Quaternion Inverse(const Quaternion& q);
    // Degrees, 0..180, of the rotation taking a to b.
    static float Angle(const Quaternion& a, const Quaternion& b);

    // Unit length version; identity when the quaternion is (near) zero.
    Quaternion normalized() const;
    void Normalize() { *this = normalized(); }
    static Quaternion Normalize(const Quaternion& q) { return q.normalized(); }

    // Normalised linear blend along the shorter arc; cheaper than Slerp, t is clamped.
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Constant angular speed along the shorter arc; t is clamped.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Turns from towards to by at most maxDegreesDelta, landing on to once in reach.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);

    // Rotation whose +z axis points along forward and whose +y is as close to up as it can be.
    // A zero forward gives the identity; an up parallel to forward is replaced by another axis.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up);
    // Shortest rotation taking the direction of from to that of to (half a turn for opposite
    // vectors, about an axis perpendicular to them); identity if either is zero.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

// Composition: (a * b) * v == a * (b * v), i.e. b is applied first.
constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates v by the unit quaternion q.
constexpr Vector3 operator*(const Quaternion& q, const Vector3& v) {
    // v + 2w(u x v) + 2u x (u x v), with u the vector part; fewer products than q v q*.
    const Vector3 u(q.x, q.y, q.z);
    const Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * q.w + Vector3::Cross(u, t);
}

constexpr Quaternion& operator*=(Quaternion& a, const Quaternion& b) {
    return a = a * b;
}

// Same rotation within about 0.16 degrees; q and -q compare equal.
constexpr bool operator==(const Quaternion& a, const Quaternion& b) {
    return Mathf::Abs(Quaternion::Dot(a, b)) > 1.0f - 1e-6f;
}
constexpr bool operator!=(const Quaternion& a, const Quaternion& b) {
    return !(a == b);
}
