#pragma once
// Signed distance functions of 2D shapes, negative inside, in the icon's own units (the icon
// spans -1..1 on both axes, y up). Shapes combine with min (union) and max (cut, overlap).

#include <span>

namespace iconsgen {

struct P2 {
    float x = 0, y = 0;
};

inline P2 operator+(P2 a, P2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline P2 operator-(P2 a, P2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline P2 operator*(P2 a, float k) {
    return {a.x * k, a.y * k};
}

float Circle(P2 p, P2 c, float r);
// A box of half size (hx, hy) with corners rounded by r.
float RoundBox(P2 p, P2 c, float hx, float hy, float r);
// A capsule: the segment a-b thickened by r.
float Segment(P2 p, P2 a, P2 b, float r);
// A closed polygon, either winding.
float Polygon(P2 p, std::span<const P2> points);
// A ring of radius r and half thickness w, kept only where the angle from +x (degrees,
// counter-clockwise) lies between fromDeg and toDeg; the ends are round.
float Arc(P2 p, P2 c, float r, float w, float fromDeg, float toDeg);
// An n-pointed star with outer and inner radii, one point straight up.
float Star(P2 p, P2 c, float outer, float inner, int points);

inline float Union(float a, float b) {
    return a < b ? a : b;
}
inline float Cut(float a, float b) {
    return a > -b ? a : -b;
}
inline float Overlap(float a, float b) {
    return a > b ? a : b;
}

P2 Rotate(P2 p, float degrees);

} // namespace iconsgen
