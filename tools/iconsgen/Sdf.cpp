/*
 * Measures how far a point lies from the edge of a circle, rounded box, capsule, polygon, arc or
 * star, as one signed number per call. No state is kept between calls, so they may come in any
 * order. Star builds its outline and leaves the measuring to Polygon; the others work from lengths
 * and angles directly.
 */
#include "tools/iconsgen/Sdf.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace iconsgen {
namespace {
constexpr float kPi = 3.14159265f;
float Len(P2 p) {
    return std::sqrt(p.x * p.x + p.y * p.y);
}
float Dot(P2 a, P2 b) {
    return a.x * b.x + a.y * b.y;
}
} // namespace

P2 Rotate(P2 p, float degrees) {
    const float a = degrees * kPi / 180.0f, c = std::cos(a), s = std::sin(a);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

float Circle(P2 p, P2 c, float r) {
    return Len(p - c) - r;
}

float RoundBox(P2 p, P2 c, float hx, float hy, float r) {
    // Folding with fabs leaves one quadrant, measured from the box shrunk by r. With hx = hy = 1,
    // r = 0.2 and p 1.5 to the right of c, d is (0.7, -0.8) and the result 0.7 + 0 - 0.2 = 0.5.
    const P2 d{std::fabs(p.x - c.x) - hx + r, std::fabs(p.y - c.y) - hy + r};
    const P2 outside{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
    return Len(outside) + std::min(std::max(d.x, d.y), 0.0f) - r;
}

float Segment(P2 p, P2 a, P2 b, float r) {
    const P2 pa = p - a, ba = b - a;
    const float h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0f, 1.0f);
    return Len(pa - ba * h) - r;
}

float Polygon(P2 p, std::span<const P2> v) {
    // Needs at least one vertex. Distances stay squared through the loop, so a single root at the
    // end is enough.
    float d = Dot(p - v[0], p - v[0]);
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const P2 e = v[j] - v[i], w = p - v[i];
        const float h = std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
        const P2 b = w - e * h;
        d = std::min(d, Dot(b, b));
        // Crossing test for the sign, independent of winding.
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return inside ? -std::sqrt(d) : std::sqrt(d);
}

float Arc(P2 p, P2 c, float r, float w, float fromDeg, float toDeg) {
    const P2 q = p - c;
    float a = std::atan2(q.y, q.x) * 180.0f / kPi;
    // atan2 gives -180 to 180, so an arc from 200 to 340 sees straight down, -90, as 270.
    while (a < fromDeg)
        a += 360.0f;
    if (a <= toDeg)
        return std::fabs(Len(q) - r) - w;
    // Outside the swept angle: the nearer round end.
    const auto end = [&](float deg) {
        const float t = deg * kPi / 180.0f;
        return Len(q - P2{std::cos(t) * r, std::sin(t) * r}) - w;
    };
    return std::min(end(fromDeg), end(toDeg));
}

float Star(P2 p, P2 c, float outer, float inner, int points) {
    std::vector<P2> v;
    for (int i = 0; i < points * 2; ++i) {
        const float a = kPi / 2 + static_cast<float>(i) * kPi / static_cast<float>(points);
        const float r = (i % 2 == 0) ? outer : inner;
        v.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    return Polygon(p, v);
}

} // namespace iconsgen
