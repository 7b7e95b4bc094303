#pragma once

#include "platform/math/Mathf.h"

#include <cassert>
#include <cmath>

struct Vector3;

// 2D vector: x right, y up.
// == is tolerant: vectors closer than 1e-5 compare equal (squared distance < 1e-10), which
// is what gameplay code wants after arithmetic; it is therefore not transitive.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    // Drops z; defined in Vector3.h.
    constexpr explicit Vector2(const Vector3& v);

    static const Vector2 zero, one, up, down, left, right;

    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }

    constexpr void Set(float newX, float newY) {
        x = newX;
        y = newY;
    }

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Zero vector when too short to give a meaningful direction.
    Vector2 normalized() const {
        const float mag = magnitude();
        return mag > 1e-5f ? Vector2(x / mag, y / mag) : Vector2();
    }
    void Normalize() { *this = normalized(); }
    // Multiplies component-wise in place.
    constexpr void Scale(const Vector2& s) {
        x *= s.x;
        y *= s.y;
    }

    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2& operator+=(const Vector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(const Vector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vector2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }

    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    // z of the 3D cross product; positive when b lies counter-clockwise of a.
    static constexpr float Cross(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }
    static float Distance(const Vector2& a, const Vector2& b) {
        return Vector2(a.x - b.x, a.y - b.y).magnitude();
    }
    static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Lands on target exactly once it is within maxDistanceDelta.
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
        const Vector2 delta(target.x - current.x, target.y - current.y);
        const float dist = delta.magnitude();
        if (dist <= maxDistanceDelta || dist == 0.0f)
            return target;
        const float k = maxDistanceDelta / dist;
        return {current.x + delta.x * k, current.y + delta.y * k};
    }
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
        const float sqr = v.sqrMagnitude();
        if (sqr <= maxLength * maxLength)
            return v;
        const float k = maxLength / std::sqrt(sqr);
        return {v.x * k, v.y * k};
    }
    static constexpr Vector2 Min(const Vector2& a, const Vector2& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
    }
    static constexpr Vector2 Max(const Vector2& a, const Vector2& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
    }
    static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    // Unsigned angle in degrees, 0..180; 0 when either vector is zero.
    static float Angle(const Vector2& from, const Vector2& to) { return Mathf::Abs(SignedAngle(from, to)); }
    // Degrees in (-180, 180]; positive when turning from +x towards +y (counter-clockwise),
    // which is a positive rotation about +z in our left-handed world.
    static float SignedAngle(const Vector2& from, const Vector2& to) {
        // atan2 keeps precision for tiny angles where acos of the dot product would not.
        const float cross = Cross(from, to) + 0.0f; // turns -0 into +0 so opposite vectors give +180
        return std::atan2(cross, Dot(from, to)) * Mathf::Rad2Deg;
    }
    // Component of v along onNormal; zero when onNormal is zero.
    static constexpr Vector2 Project(const Vector2& v, const Vector2& onNormal) {
        const float sqr = onNormal.sqrMagnitude();
        if (sqr < Mathf::Epsilon)
            return {};
        const float k = Dot(v, onNormal) / sqr;
        return {onNormal.x * k, onNormal.y * k};
    }
    // Removes the part of v along the (not necessarily unit) line normal.
    static constexpr Vector2 ProjectOnPlane(const Vector2& v, const Vector2& planeNormal) {
        const Vector2 p = Project(v, planeNormal);
        return {v.x - p.x, v.y - p.y};
    }
    // Mirrors inDirection about the line with unit normal inNormal.
    static constexpr Vector2 Reflect(const Vector2& inDirection, const Vector2& inNormal) {
        const float k = -2.0f * Dot(inNormal, inDirection);
        return {inDirection.x + inNormal.x * k, inDirection.y + inNormal.y * k};
    }
    // v turned 90 degrees counter-clockwise.
    static constexpr Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
};

inline constexpr Vector2 Vector2::zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::one{1.0f, 1.0f};
inline constexpr Vector2 Vector2::up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::right{1.0f, 0.0f};

constexpr Vector2 operator+(const Vector2& a, const Vector2& b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(const Vector2& a, const Vector2& b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator*(const Vector2& v, float s) {
    return {v.x * s, v.y * s};
}
constexpr Vector2 operator*(float s, const Vector2& v) {
    return {v.x * s, v.y * s};
}
constexpr Vector2 operator/(const Vector2& v, float s) {
    return {v.x / s, v.y / s};
}
constexpr bool operator==(const Vector2& a, const Vector2& b) {
    return (a - b).sqrMagnitude() < 1e-10f;
}
constexpr bool operator!=(const Vector2& a, const Vector2& b) {
    return !(a == b);
}
