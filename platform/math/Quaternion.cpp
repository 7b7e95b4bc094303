#include "platform/math/Quaternion.h"

#include <cmath>

namespace {

// Unit quaternion of the rotation whose matrix has columns xAxis, yAxis, zAxis (an
// orthonormal basis). Branches on the largest diagonal term to avoid dividing by ~0.
Quaternion FromBasis(const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis) {
    const float m00 = xAxis.x, m01 = yAxis.x, m02 = zAxis.x;
    const float m10 = xAxis.y, m11 = yAxis.y, m12 = zAxis.y;
    const float m20 = xAxis.z, m21 = yAxis.z, m22 = zAxis.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

// Degrees wrapped into [0, 360) as a float that is never 360 or -0.
float WrapDegrees(double deg) {
    double d = std::fmod(deg, 360.0);
    if (d < 0.0)
        d += 360.0;
    float f = static_cast<float>(d);
    if (!(f < 360.0f))
        f = 0.0f;
    return f + 0.0f;
}

} // namespace

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    const float hx = xDeg * Mathf::Deg2Rad * 0.5f;
    const float hy = yDeg * Mathf::Deg2Rad * 0.5f;
    const float hz = zDeg * Mathf::Deg2Rad * 0.5f;
    const float sx = std::sin(hx), cx = std::cos(hx);
    const float sy = std::sin(hy), cy = std::cos(hy);
    const float sz = std::sin(hz), cz = std::cos(hz);
    // Expanded qy * qx * qz.
    return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
}

Vector3 Quaternion::eulerAngles() const {
    // Double precision keeps the pitch accurate close to +-90 degrees.
    double qx = x, qy = y, qz = z, qw = w;
    const double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (n == 0.0)
        return Vector3::zero;
    qx /= n;
    qy /= n;
    qz /= n;
    qw /= n;
    // Entries of the rotation matrix R = Ry * Rx * Rz that isolate each angle.
    const double r12 = 2.0 * (qy * qz - qw * qx); // -sin(pitch)
    const double r10 = 2.0 * (qx * qy + qw * qz); //  cos(pitch) sin(roll)
    const double r11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    const double cosPitch = std::sqrt(r10 * r10 + r11 * r11);
    constexpr double rad2deg = 180.0 / 3.14159265358979323846;

    double pitch = 0.0, yaw = 0.0, roll = 0.0;
    if (cosPitch < 1e-5) {
        // Gimbal lock: yaw and roll turn about the same axis, so put it all in yaw.
        pitch = r12 < 0.0 ? 90.0 : -90.0;
        const double r20 = 2.0 * (qx * qz - qw * qy);
        const double r00 = 1.0 - 2.0 * (qy * qy + qz * qz);
        yaw = std::atan2(-r20, r00) * rad2deg;
    } else {
        pitch = std::atan2(-r12, cosPitch) * rad2deg;
        const double r02 = 2.0 * (qx * qz + qw * qy);
        const double r22 = 1.0 - 2.0 * (qx * qx + qy * qy);
        yaw = std::atan2(r02, r22) * rad2deg;
        roll = std::atan2(r10, r11) * rad2deg;
    }
    return {WrapDegrees(pitch), WrapDegrees(yaw), WrapDegrees(roll)};
}

Quaternion Quaternion::AngleAxis(float angleDeg, const Vector3& axis) {
    const float len = axis.magnitude();
    if (len < 1e-20f)
        return identity;
    const float half = angleDeg * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(half) / len;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

void Quaternion::ToAngleAxis(float& angleDeg, Vector3& axis) const {
    Quaternion q = normalized();
    // q and -q are the same rotation; the one with w >= 0 has the shorter angle.
    if (q.w < 0.0f)
        q = {-q.x, -q.y, -q.z, -q.w};
    const float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (s < 1e-8f) {
        angleDeg = 0.0f;
        axis = Vector3::right;
        return;
    }
    angleDeg = 2.0f * std::atan2(s, q.w) * Mathf::Rad2Deg;
    axis = {q.x / s, q.y / s, q.z / s};
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
    const float n = Dot(q, q);
    if (n < Mathf::Epsilon)
        return identity;
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // Relative rotation conj(a) * b; atan2 is immune to its scale and stays precise for
    // tiny angles, unlike acos of the dot product.
    const Quaternion r = Quaternion(-a.x, -a.y, -a.z, a.w) * b;
    const float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return 2.0f * std::atan2(s, Mathf::Abs(r.w)) * Mathf::Rad2Deg;
}

Quaternion Quaternion::normalized() const {
    const float n = std::sqrt(Dot(*this, *this));
    if (n < 1e-20f)
        return identity;
    return {x / n, y / n, z / n, w / n};
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    const float sb = Dot(a, b) < 0.0f ? -t : t;
    const float sa = 1.0f - t;
    return Quaternion(a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb, a.w * sa + b.w * sb)
        .normalized();
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    float cosTheta = Dot(a, b);
    float sign = 1.0f;
    if (cosTheta < 0.0f) {
        cosTheta = -cosTheta;
        sign = -1.0f;
    }
    // Nearly identical rotations: sin(theta) is too small to divide by, and a normalised
    // lerp is indistinguishable there.
    if (cosTheta > 0.9995f)
        return LerpUnclamped(a, b, t);
    const float theta = std::acos(cosTheta);
    const float invSin = 1.0f / std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) * invSin;
    const float wb = std::sin(t * theta) * invSin * sign;
    return Quaternion(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb)
        .normalized();
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f || maxDegreesDelta >= angle)
        return to;
    return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f)
        return identity;
    Vector3 r = Vector3::Cross(up, f);
    // up along forward (or zero) leaves roll undefined; take the shortest turn from +z instead.
    if (r.sqrMagnitude() < 1e-12f * Mathf::Max(up.sqrMagnitude(), 1.0f)) {
        return FromToRotation(Vector3::forward, f);
    }
    r.Normalize();
    const Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 a = from.normalized();
    const Vector3 b = to.normalized();
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f)
        return identity;
    const float d = Vector3::Dot(a, b);
    if (d < -1.0f + 1e-6f) {
        // Opposite: any axis perpendicular to a works; prefer one built from right, then up.
        Vector3 axis = Vector3::Cross(a, Vector3::right);
        if (axis.sqrMagnitude() < 1e-6f)
            axis = Vector3::Cross(a, Vector3::up);
        axis.Normalize();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    // Half-way quaternion: (a x b, 1 + a.b) normalised is the rotation by the angle between them.
    const Vector3 c = Vector3::Cross(a, b);
    return Quaternion(c.x, c.y, c.z, 1.0f + d).normalized();
}
