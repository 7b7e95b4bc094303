#pragma once
// Vector helpers for bending a track line into an arc: interpolation along an arc around the
// origin with a chosen turning sense about the x axis (the side view's depth axis).

#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

class OrnVector3Slerp {
public:
    OrnVector3Slerp() = delete;

    // The point at fraction t along the arc from `from` to `to`; the length moves linearly.
    static Vector3 Slerp(const Vector3& from, const Vector3& to, float t, bool isClockwise);
    // The turning angle in degrees from `from` to `to` in the chosen sense: 0..180 when that
    // sense is the short way, -360..-180 when it must go the long way round.
    static float SAngle(const Vector3& from, const Vector3& to, bool isClockwise);
    // `from` rotated by angle degrees about the unit axis n, right-handed; `to` is unused.
    static Vector3 RotateTo(const Vector3& from, const Vector3& to, float angle, const Vector3& n);
    static Vector4 ToVector4(const Vector3& v) { return {v.x, v.y, v.z, 0}; }
};
