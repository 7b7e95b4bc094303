/*
 * A four-float value type whose arithmetic runs over all four components, so w counts in lengths,
 * dot products and comparisons just as x, y and z do. The compound operators and the member Scale
 * change the vector in place; the free operators and static functions return a new one.
 * Length-based operations build on sqrMagnitude, and those that divide by a length test it first,
 * so a zero vector gives a defined result there. Plain division by a scalar has no such test.
 */
#pragma once

#include "platform/math/Mathf.h"
#include "platform/math/Vector3.h"

#include <cassert>
#include <cmath>

// Homogeneous coordinates and packed shader parameters.
// == is tolerant: vectors closer than 1e-5 compare equal (squared distance < 1e-10).
struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // w = 1 makes a point, w = 0 a direction.
    constexpr explicit Vector4(const Vector3& v, float w_ = 0.0f) : x(v.x), y(v.y), z(v.z), w(w_) {}

    // Only declared here, because the type is still incomplete inside its own body; the constexpr
    // definitions follow the struct.
    static const Vector4 zero, one;

    // i must be 0 to 3. With NDEBUG the assert disappears and every other index falls through to
    // w.
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }

    constexpr void Set(float newX, float newY, float newZ, float newW) {
        x = newX;
        y = newY;
        z = newZ;
        w = newW;
    }

    // Needs no square root, so it suits comparisons against a squared limit. (1, 2, 2, 4) gives 1
    // + 4 + 4 + 16 = 25, hence a magnitude of 5.
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Zero vector when too short to give a meaningful direction.
    Vector4 normalized() const {
        const float mag = magnitude();
        // The threshold also keeps a zero length out of the divisions. (0, 3, 0, 4) has length 5
        // and becomes (0, 0.6, 0, 0.8).
        return mag > 1e-5f ? Vector4(x / mag, y / mag, z / mag, w / mag) : Vector4();
    }
    void Normalize() { *this = normalized(); }
    // Multiplies component-wise in place.
    constexpr void Scale(const Vector4& s) {
        x *= s.x;
        y *= s.y;
        z *= s.z;
        w *= s.w;
    }

    constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vector4& operator+=(const Vector4& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    constexpr Vector4& operator-=(const Vector4& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        w -= o.w;
        return *this;
    }
    constexpr Vector4& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    constexpr Vector4& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }

    static constexpr float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Distance(const Vector4& a, const Vector4& b) {
        return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w).magnitude();
    }
    // t outside 0..1 extrapolates: from 2 to 6, t = 0.25 gives 3 and t = 1.5 gives 8. At t = 1
    // rounding can leave the result slightly off b.
    static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    }
    static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Lands on target exactly once it is within maxDistanceDelta.
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
        const Vector4 delta(target.x - current.x, target.y - current.y, target.z - current.z,
                            target.w - current.w);
        const float dist = delta.magnitude();
        // The separate zero test matters for a negative maxDistanceDelta, which the first test
        // lets through; without it, equal points would divide by zero.
        if (dist <= maxDistanceDelta || dist == 0.0f)
            return target;
        // Fraction of the way to go: a distance of 5 with a step of 2 gives k = 0.4, so (0, 3, 0,
        // 4) seen from the origin yields (0, 1.2, 0, 1.6).
        const float k = maxDistanceDelta / dist;
        return {current.x + delta.x * k, current.y + delta.y * k, current.z + delta.z * k,
                current.w + delta.w * k};
    }
    static constexpr Vector4 Min(const Vector4& a, const Vector4& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
    }
    static constexpr Vector4 Max(const Vector4& a, const Vector4& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
    }
    static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    // Component of v along onNormal; zero when onNormal is zero.
    static constexpr Vector4 Project(const Vector4& v, const Vector4& onNormal) {
        const float sqr = onNormal.sqrMagnitude();
        if (sqr < Mathf::Epsilon)
            return {};
        // Dividing by the squared length means onNormal need not be unit length. For v = (3, 4, 0,
        // 0) and onNormal = (2, 0, 0, 0), k = 6 / 4 = 1.5 and the result is (3, 0, 0, 0).
        const float k = Dot(v, onNormal) / sqr;
        return {onNormal.x * k, onNormal.y * k, onNormal.z * k, onNormal.w * k};
    }
};

inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};

// Defined here because it needs the complete Vector4. It drops w without dividing by it: (2, 4, 6,
// 2) becomes (2, 4, 6).
constexpr Vector3::Vector3(const Vector4& v) : x(v.x), y(v.y), z(v.z) {}

constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vector4 operator*(const Vector4& v, float s) {
    return {v.x * s, v.y * s, v.z * s, v.w * s};
}
constexpr Vector4 operator*(float s, const Vector4& v) {
    return {v.x * s, v.y * s, v.z * s, v.w * s};
}
constexpr Vector4 operator/(const Vector4& v, float s) {
    return {v.x / s, v.y / s, v.z / s, v.w / s};
}
// Not transitive: x values 0, 0.8e-5 and 1.6e-5 match their neighbours but not each other end to
// end, so don't build hashing or sorting on it. A NaN component makes a vector unequal even to
// itself.
constexpr bool operator==(const Vector4& a, const Vector4& b) {
    return (a - b).sqrMagnitude() < 1e-10f;
}
constexpr bool operator!=(const Vector4& a, const Vector4& b) {
    return !(a == b);
}
