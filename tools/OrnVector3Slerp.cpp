/*
 * Interpolates between two vectors along an arc with a chosen turning sense. Slerp gets the signed
 * angle from SAngle, has RotateTo turn `from` by the fraction t of it, then sets the length
 * separately.
 */
#include "tools/OrnVector3Slerp.h"

#include <cmath>
#include <limits>

namespace {
constexpr float kTiny = std::numeric_limits<float>::denorm_min();
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
} // namespace

float OrnVector3Slerp::SAngle(const Vector3& from, const Vector3& to, bool isClockwise) {
    const Vector3 axis = isClockwise ? Vector3(1, 0, 0) : Vector3(-1, 0, 0);
    const float sign = Vector3::Dot(axis, Vector3::Cross(from, to)) < 0 ? -1.0f : 1.0f;
    const float s = Vector3::Angle(from, to) * sign;
    // A quarter turn against the chosen sense has s = -90 and returns -270: turning backwards
    // about the cross product reaches the same end the long way round.
    return s >= 0 ? s : -(s + 360.0f);
}

Vector3 OrnVector3Slerp::RotateTo(const Vector3& from, const Vector3& /*to*/, float angle, const Vector3& n) {
    const double rad = static_cast<double>(angle) * kDegToRad;
    const float c = static_cast<float>(std::cos(rad));
    const float s = static_cast<float>(std::sin(rad));
    const float k = 1 - c;
    const Vector3 row0(n.x * n.x * k + c, n.x * n.y * k + n.z * s, n.x * n.z * k - n.y * s);
    const Vector3 row1(n.x * n.y * k - n.z * s, n.y * n.y * k + c, n.y * n.z * k + n.x * s);
    const Vector3 row2(n.x * n.z * k + n.y * s, n.y * n.z * k - n.x * s, n.z * n.z * k + c);
    // The rows are the turned x, y and z axes: 90 degrees about +x takes +y to +z.
    return row0 * from.x + row1 * from.y + row2 * from.z;
}

Vector3 OrnVector3Slerp::Slerp(const Vector3& from, const Vector3& to, float t, bool isClockwise) {
    if (t <= 0)
        return from;
    if (t >= 1)
        return to;
    const float a = SAngle(from, to, isClockwise);
    Vector3 v = from;
    if (std::fabs(a) > kTiny) {
        Vector3 n = Vector3::Cross(from, to).normalized();
        if (std::fabs(n.x) <= kTiny)
            n = Vector3(1, 0, 0);
        v = RotateTo(from, to, a * t, n);
    }
    // Lengths 2 and 4 at t = 0.5 give 3.
    return v.normalized() * (to.magnitude() * t + (1 - t) * from.magnitude());
}
