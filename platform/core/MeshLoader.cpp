#include "platform/core/MeshLoader.h"

#include "platform/core/ContentError.h"
#include "platform/core/ContentJson.h"
#include "platform/core/Mesh.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/Resources.h"
#include "platform/math/Color.h"
#include "platform/math/Mathf.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

using json = nlohmann::json;

namespace {
constexpr double kMaxCoordinate = 1e6;
// A mesh of more is no prop of this game: the rest of its parts are left out (and said so).
constexpr size_t kMaxVertices = size_t{1} << 20;

// What went wrong with the numbers of the part being built, reported once per part: a number out
// of range is kept within bounds a mesh can use (so no conversion overflows) and a value that is
// not a number takes the default, but neither goes by in silence.
struct PartNumbers {
    bool outOfRange = false;
    bool wrongKind = false;
};
thread_local PartNumbers* t_part = nullptr;

float Clamped(const json& number) {
    const double d = number.get<double>();
    if (!(d >= -kMaxCoordinate && d <= kMaxCoordinate) && t_part != nullptr)
        t_part->outOfRange = true;
    return static_cast<float>(std::clamp(std::isfinite(d) ? d : 0.0, -kMaxCoordinate, kMaxCoordinate));
}
float Number(const json& o, const char* key, float fallback) {
    const auto it = o.find(key);
    if (it != o.end() && !it->is_number() && t_part != nullptr)
        t_part->wrongKind = true;
    return it == o.end() || !it->is_number() ? fallback : Clamped(*it);
}
int Count(const json& o, const char* key, int fallback) {
    return static_cast<int>(std::lround(Number(o, key, static_cast<float>(fallback))));
}
std::string Text(const json& o, const char* key, const char* fallback) {
    const auto it = o.find(key);
    if (it != o.end() && !it->is_string() && t_part != nullptr)
        t_part->wrongKind = true;
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}

// Appends one part's triangles to a mesh it only refers to, so the mesh must outlive it. Tri gives
// each triangle its own three vertices, which keeps flat faces sharp, and partCenter has to lie
// inside the shape for the outward test to hold.
struct Builder {
    Mesh& mesh;
    Vector3 partCenter;
    Color color = Color::white;

    // One triangle, turned to face away from the part's centre.
    void Tri(Vector3 a, Vector3 b, Vector3 c, Vector3 na, Vector3 nb, Vector3 nc) {
        const Vector3 n = Vector3::Cross(b - a, c - a);
        const Vector3 mid = (a + b + c) / 3.0f;
        // In a front face the cross product points outward. For a 2-unit box at the origin the
        // first -z triangle has the cross product (0, 0, 4) and its middle at z = -1, so the dot
        // product is -4 and two corners swap, taking their normals with them.
        if (Vector3::Dot(n, mid - partCenter) < 0) {
            std::swap(b, c);
            std::swap(nb, nc);
        }
        const int k = static_cast<int>(mesh.vertices.size());
        mesh.vertices.insert(mesh.vertices.end(), {a, b, c});
        mesh.normals.insert(mesh.normals.end(), {na, nb, nc});
        mesh.uv.insert(mesh.uv.end(), {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1)});
        mesh.colors.insert(mesh.colors.end(), {color, color, color});
        mesh.triangles.insert(mesh.triangles.end(), {k, k + 1, k + 2});
    }
    void FlatTri(const Vector3& a, const Vector3& b, const Vector3& c) {
        Vector3 n = Vector3::Cross(b - a, c - a).normalized();
        // Tri reorders corners but passes normals through as given, so a flat normal that points
        // inward has to be flipped here.
        if (Vector3::Dot(n, (a + b + c) / 3.0f - partCenter) < 0)
            n = n * -1.0f;
        Tri(a, b, c, n, n, n);
    }
    // Corners must run around the outline, since the cut goes from a to c; that is why Box passes
    // 0, 1, 3, 2 and not 0, 1, 2, 3.
    void FlatQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
        FlatTri(a, b, c);
        FlatTri(a, c, d);
    }
};

// Any name other than x or y means z. The y mapping mirrors the shape, so the same corner order
// winds the other way there; Tri's outward test evens that out.
Vector3 Axis(const std::string& axis, float u, float v, float w) {
    // (u, v) across the axis, w along it.
    if (axis == "x")
        return Vector3(w, u, v);
    if (axis == "y")
        return Vector3(u, w, v);
    return Vector3(u, v, w);
}

// Writes out only on success, so after a failure the caller keeps the value it had.
bool ReadVec(const json& j, Vector3& out) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
        return false;
    out = Vector3(Clamped(j[0]), Clamped(j[1]), Clamped(j[2]));
    return true;
}

void Box(Builder& b, const Vector3& c, const Vector3& size) {
    const Vector3 h = size * 0.5f;
    Vector3 p[8];
    // Bits 0, 1 and 2 of the corner index pick the + side of x, y and z: corner 5 (binary 101) is
    // +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        p[i] = c + Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    b.FlatQuad(p[0], p[1], p[3], p[2]); // -z
    b.FlatQuad(p[4], p[5], p[7], p[6]); // +z
    b.FlatQuad(p[0], p[2], p[6], p[4]); // -x
    b.FlatQuad(p[1], p[3], p[7], p[5]); // +x
    b.FlatQuad(p[0], p[1], p[5], p[4]); // -y
    b.FlatQuad(p[2], p[3], p[7], p[6]); // +y
}

void Cylinder(Builder& b, const Vector3& c, float radius, float radiusTop, float length, int segments,
              const std::string& axis) {
    segments = std::clamp(segments, 3, 128);
    const float half = length * 0.5f;
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2 * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = 2 * Mathf::PI * static_cast<float>(i + 1) / static_cast<float>(segments);
        const Vector3 n0 = Axis(axis, std::cos(a0), std::sin(a0), 0),
                      n1 = Axis(axis, std::cos(a1), std::sin(a1), 0);
        const Vector3 p0 = c + Axis(axis, radius * std::cos(a0), radius * std::sin(a0), -half);
        const Vector3 p1 = c + Axis(axis, radius * std::cos(a1), radius * std::sin(a1), -half);
        const Vector3 q0 = c + Axis(axis, radiusTop * std::cos(a0), radiusTop * std::sin(a0), half);
        const Vector3 q1 = c + Axis(axis, radiusTop * std::cos(a1), radiusTop * std::sin(a1), half);
        // A tapered side leans its normals toward the narrow end.
        const float lean = (radius - radiusTop) / std::max(length, 1e-4f);
        // With radius 0.5, radiusTop 0 and length 1 the lean is 0.5, so the normal becomes about
        // 0.894 outward and 0.447 along the axis.
        const Vector3 m0 = lean == 0 ? n0 : (n0 + Axis(axis, 0, 0, lean)).normalized();
        const Vector3 m1 = lean == 0 ? n1 : (n1 + Axis(axis, 0, 0, lean)).normalized();
        b.Tri(p0, p1, q1, m0, m1, m1);
        // At a radiusTop of 0, q0 and q1 coincide in the tip, so this triangle and the top cap
        // would have no area.
        if (radiusTop > 0)
            b.Tri(p0, q1, q0, m0, m1, m0);
        b.FlatTri(c + Axis(axis, 0, 0, -half), p0, p1);
        if (radiusTop > 0)
            b.FlatTri(c + Axis(axis, 0, 0, half), q0, q1);
    }
}

void Star(Builder& b, const Vector3& c, int points, float outer, float inner, float depth,
          const std::string& axis) {
    points = std::clamp(points, 3, 32);
    const int n = points * 2;
    const float half = depth * 0.5f;
    auto rim = [&](int i, float w) {
        const float a = Mathf::PI * 0.5f + 2 * Mathf::PI * static_cast<float>(i) / static_cast<float>(n);
        const float r = (i % 2 == 0) ? outer : inner;
        return c + Axis(axis, r * std::cos(a), r * std::sin(a), w);
    };
    const Vector3 front = c + Axis(axis, 0, 0, -half), back = c + Axis(axis, 0, 0, half);
    for (int i = 0; i < n; ++i) {
        // A faceted star: each face rises from the rim to the centre point of its side.
        b.FlatTri(front, rim(i, 0), rim(i + 1, 0));
        b.FlatTri(back, rim(i, 0), rim(i + 1, 0));
    }
}
// A convex side profile extruded along x (the race's side view shows the profile): car bodies,
// cabins, bumpers. The points are [z, y] around the part's centre, "width" runs along x, and
// "bevel" chamfers the edges round both side faces at 45 degrees (cut back where it would take
// more than half of an edge). False on a profile that is not a convex polygon of 3 to 64 points.
bool Prism(Builder& b, const Vector3 c, const json& p) { // c by value: b.partCenter changes below
    const json* points = p.contains("profile") ? &p["profile"] : nullptr;
    if (!points || !points->is_array() || points->size() < 3 || points->size() > 64)
        return false;
    std::vector<Vector2> q;
    for (const json& v : *points) {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
            return false;
        const Vector2 point(Clamped(v[0]), Clamped(v[1]));
        if (q.empty() || (point - q.back()).magnitude() > 1e-5f)
            q.push_back(point);
    }
    if (q.size() > 1 && (q.front() - q.back()).magnitude() <= 1e-5f)
        q.pop_back();
    const size_t n = q.size();
    if (n < 3)
        return false;
    float area = 0;
    for (size_t i = 0; i < n; ++i)
        area += q[i].x * q[(i + 1) % n].y - q[(i + 1) % n].x * q[i].y;
    if (std::fabs(area) < 1e-8f)
        return false;
    if (area < 0)
        std::reverse(q.begin(), q.end()); // counter-clockwise in (z, y) from here on
    // Convex: every corner turns left. Each corner's inward shift for a unit bevel, and how far
    // along its edges that shift reaches (tan of half the turn), bound the bevel.
    std::vector<Vector2> inward(n);
    std::vector<float> reach(n);
    auto edgeNormal = [&](size_t i) { // inward normal of the edge from q[i] to q[i + 1]
        const Vector2 e = (q[(i + 1) % n] - q[i]).normalized();
        return Vector2(-e.y, e.x);
    };
    for (size_t i = 0; i < n; ++i) {
        const Vector2 a = q[(i + n - 1) % n], o = q[i], d = q[(i + 1) % n];
        const float turn = (o.x - a.x) * (d.y - o.y) - (o.y - a.y) * (d.x - o.x);
        if (turn < -1e-7f)
            return false;
        const Vector2 n1 = edgeNormal((i + n - 1) % n), n2 = edgeNormal(i);
        const float dot = n1.x * n2.x + n1.y * n2.y;
        if (dot <= -0.99f)
            return false; // a corner folded back on itself
        inward[i] = (n1 + n2) / (1.0f + dot);
        reach[i] = std::fabs(n1.x * n2.y - n1.y * n2.x) / (1.0f + dot);
    }
    const float width = std::max(Number(p, "width", 1.0f), 1e-4f);
    float bevel = std::clamp(Number(p, "bevel", 0.0f), 0.0f, width * 0.25f);
    for (size_t i = 0; i < n; ++i) {
        const float length = (q[(i + 1) % n] - q[i]).magnitude();
        const float both = reach[i] + reach[(i + 1) % n];
        if (both > 0)
            bevel = std::min(bevel, 0.5f * length / both); // keeps half of every edge
    }
    const float outer = width * 0.5f - bevel; // where the full profile sits
    auto at = [&](size_t i, float x, bool inset) {
        const Vector2 v = inset ? q[i % n] + inward[i % n] * bevel : q[i % n];
        return Vector3(c.x + x, c.y + v.y, c.z + v.x);
    };
    // Faces turn away from the profile's middle, which lies inside the solid.
    Vector2 middle(0, 0);
    for (const Vector2& v : q)
        middle = middle + v / static_cast<float>(n);
    const Vector3 saved = b.partCenter;
    b.partCenter = Vector3(c.x, c.y + middle.y, c.z + middle.x);
    for (size_t i = 0; i < n; ++i) {
        b.FlatQuad(at(i, -outer, false), at(i + 1, -outer, false), at(i + 1, outer, false),
                   at(i, outer, false));
        if (bevel > 0)
            for (float sx : {-1.0f, 1.0f})
                b.FlatQuad(at(i, sx * outer, false), at(i + 1, sx * outer, false),
                           at(i + 1, sx * width * 0.5f, true), at(i, sx * width * 0.5f, true));
    }
    for (float sx : {-1.0f, 1.0f})
        for (size_t i = 1; i + 1 < n; ++i)
            b.FlatTri(at(0, sx * width * 0.5f, true), at(i, sx * width * 0.5f, true),
                      at(i + 1, sx * width * 0.5f, true));
    b.partCenter = saved;
    return true;
}
// A faceted ball (a helmet, a head): "radius" a number or [x, y, z] radii, "segments" round the
// y axis and "rings" from pole to pole, flat faces.
void Sphere(Builder& b, const Vector3& c, const json& s) {
    Vector3 radii(0.5f, 0.5f, 0.5f);
    if (s.contains("radius") && s["radius"].is_number()) {
        const float r = Clamped(s["radius"]);
        radii = Vector3(r, r, r);
    } else if (s.contains("radius")) {
        ReadVec(s["radius"], radii);
    }
    const int segments = std::clamp(Count(s, "segments", 10), 3, 64);
    const int rings = std::clamp(Count(s, "rings", 6), 2, 32);
    auto point = [&](int ring, int seg) {
        const float polar = Mathf::PI * static_cast<float>(ring) / static_cast<float>(rings);
        const float around = 2 * Mathf::PI * static_cast<float>(seg) / static_cast<float>(segments);
        return c + Vector3(radii.x * std::sin(polar) * std::cos(around), radii.y * std::cos(polar),
                           radii.z * std::sin(polar) * std::sin(around));
    };
    for (int ring = 0; ring < rings; ++ring)
        for (int seg = 0; seg < segments; ++seg) {
            const Vector3 a = point(ring, seg), d = point(ring, seg + 1);
            const Vector3 e = point(ring + 1, seg), f = point(ring + 1, seg + 1);
            if (ring > 0)
                b.FlatTri(a, d, f);
            if (ring + 1 < rings)
                b.FlatTri(a, f, e);
        }
}
// A range of hills seen from the side: a silhouette along z, extruded along x, with heights
// from a seeded sum of waves. The top edge takes the part's colour, the foot colorBottom.
void Ridge(Builder& b, const Vector3& c, const json& r, const Color& bottom) {
    const float length = Number(r, "length", 200.0f), height = Number(r, "height", 10.0f);
    const float depth = Number(r, "depth", 2.0f), base = Number(r, "base", -10.0f);
    const int segments = std::clamp(Count(r, "segments", 64), 4, 512);
    uint32_t seed = static_cast<uint32_t>(Count(r, "seed", 1)) * 2654435761u + 1u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    float phase[3], freq[3];
    for (int i = 0; i < 3; ++i) {
        phase[i] = next() * 2 * Mathf::PI;
        freq[i] = (1.5f + 2.5f * next()) * static_cast<float>(i + 1);
    }
    auto top = [&](float t) {
        float h = 0.55f;
        for (int i = 0; i < 3; ++i)
            h += 0.45f / static_cast<float>(i + 1) * std::sin(freq[i] * t * 2 * Mathf::PI + phase[i]);
        return c.y + std::max(0.05f, h) * height;
    };
    const Color topColor = b.color;
    const float x1 = c.x + depth * 0.5f;
    const Vector3 n(1, 0, 0);
    for (int i = 0; i < segments; ++i) {
        const float t0 = static_cast<float>(i) / static_cast<float>(segments);
        const float t1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        const float z0 = c.z - length * 0.5f + length * t0, z1 = c.z - length * 0.5f + length * t1;
        const float y0 = top(t0), y1 = top(t1), yb = c.y + base;
        // The face toward +x (the camera's side), coloured from the crest down to the foot.
        const int k = static_cast<int>(b.mesh.vertices.size());
        b.mesh.vertices.insert(b.mesh.vertices.end(), {Vector3(x1, yb, z0), Vector3(x1, y0, z0),
                                                       Vector3(x1, y1, z1), Vector3(x1, yb, z1)});
        b.mesh.normals.insert(b.mesh.normals.end(), {n, n, n, n});
        b.mesh.uv.insert(b.mesh.uv.end(), {Vector2(t0, 0), Vector2(t0, 1), Vector2(t1, 1), Vector2(t1, 0)});
        b.mesh.colors.insert(b.mesh.colors.end(), {bottom, topColor, topColor, bottom});
        // Seen from +x (z to the right): foot, crest, next crest runs clockwise.
        b.mesh.triangles.insert(b.mesh.triangles.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
    }
}
// A flat convex polygon facing +x (the camera's side), its points as [z, y] pairs around the
// part's centre: silhouettes of trees, rocks and clouds. With a bottom colour the face shades
// from the polygon's top (colour) to its lowest point.
bool Polygon(Builder& b, const Vector3& c, const json& points, const Color* bottom) {
    if (!points.is_array() || points.size() < 3)
        return false;
    std::vector<Vector2> p;
    for (const json& q : points) {
        if (!q.is_array() || q.size() != 2 || !q[0].is_number() || !q[1].is_number())
            return false;
        p.emplace_back(Clamped(q[0]), Clamped(q[1]));
    }
    float area = 0, lo = p[0].y, hi = p[0].y;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector2& a = p[i];
        const Vector2& d = p[(i + 1) % p.size()];
        area += a.x * d.y - d.x * a.y;
        lo = std::min(lo, a.y);
        hi = std::max(hi, a.y);
    }
    // Clockwise seen from +x with z to the right, as the other faces toward the camera.
    if (area > 0)
        std::reverse(p.begin(), p.end());
    const Vector3 n(1, 0, 0);
    const int k = static_cast<int>(b.mesh.vertices.size());
    for (const Vector2& q : p) {
        b.mesh.vertices.push_back(Vector3(c.x, c.y + q.y, c.z + q.x));
        b.mesh.normals.push_back(n);
        b.mesh.uv.push_back(Vector2(0, 0));
        const float t = hi > lo ? (q.y - lo) / (hi - lo) : 1.0f;
        b.mesh.colors.push_back(bottom ? Color::Lerp(*bottom, b.color, t) : b.color);
    }
    for (int i = 1; i + 1 < static_cast<int>(p.size()); ++i)
        b.mesh.triangles.insert(b.mesh.triangles.end(), {k, k + i, k + i + 1});
    return true;
}
// A height field over x and z: ground that dips and rises (a lake's bed and banks) or a flat sheet
// with enough vertices to wave (its surface). heights run along x first, then z, (cells + 1) per
// side; colors, when given, one per point, else heights shade from colorBottom (lowest) to the
// part's colour (highest). Faces up, smooth normals.
bool Grid(Builder& b, const Vector3& c, const json& g, const Color* bottom) {
    const json* size = g.contains("size") ? &g["size"] : nullptr;
    const json* cells = g.contains("cells") ? &g["cells"] : nullptr;
    if (!size || !cells || !size->is_array() || size->size() != 2 || !(*size)[0].is_number() ||
        !(*size)[1].is_number() || !cells->is_array() || cells->size() != 2 ||
        !(*cells)[0].is_number_integer() || !(*cells)[1].is_number_integer())
        return false;
    const int64_t cx = (*cells)[0].get<int64_t>(), cz = (*cells)[1].get<int64_t>();
    if (cx < 1 || cz < 1 || cx > 512 || cz > 512)
        return false;
    const int nx = static_cast<int>(cx), nz = static_cast<int>(cz);
    const float sx = Clamped((*size)[0]), sz = Clamped((*size)[1]);
    const size_t count = static_cast<size_t>(nx + 1) * static_cast<size_t>(nz + 1);
    std::vector<float> h(count, 0.0f);
    if (g.contains("heights")) {
        const json& hs = g["heights"];
        if (!hs.is_array() || hs.size() != count)
            return false;
        for (size_t i = 0; i < count; ++i) {
            if (!hs[i].is_number())
                return false;
            h[i] = Clamped(hs[i]);
        }
    }
    std::vector<Color> colors;
    if (g.contains("colors")) {
        const json& cs = g["colors"];
        if (!cs.is_array() || cs.size() != count)
            return false;
        for (const json& q : cs) {
            Color col;
            if (!q.is_string() || !Color::FromHex(q.get<std::string>(), col))
                return false;
            colors.push_back(col);
        }
    }
    const auto [lo, hi] = std::minmax_element(h.begin(), h.end());
    const float low = *lo, high = *hi;
    const float dx = sx / static_cast<float>(nx), dz = sz / static_cast<float>(nz);
    const auto at = [&](int ix, int iz) {
        return h[static_cast<size_t>(std::clamp(iz, 0, nz)) * static_cast<size_t>(nx + 1) +
                 static_cast<size_t>(std::clamp(ix, 0, nx))];
    };
    const int k = static_cast<int>(b.mesh.vertices.size());
    for (int iz = 0; iz <= nz; ++iz)
        for (int ix = 0; ix <= nx; ++ix) {
            const float y = at(ix, iz);
            b.mesh.vertices.push_back(Vector3(c.x - sx * 0.5f + dx * static_cast<float>(ix), c.y + y,
                                              c.z - sz * 0.5f + dz * static_cast<float>(iz)));
            const float gx = (at(ix + 1, iz) - at(ix - 1, iz)) / (2 * dx);
            const float gz = (at(ix, iz + 1) - at(ix, iz - 1)) / (2 * dz);
            b.mesh.normals.push_back(Vector3(-gx, 1, -gz).normalized());
            b.mesh.uv.push_back(Vector2(static_cast<float>(ix) / static_cast<float>(nx),
                                        static_cast<float>(iz) / static_cast<float>(nz)));
            const float t = high > low ? (y - low) / (high - low) : 1.0f;
            b.mesh.colors.push_back(colors.empty() ? (bottom ? Color::Lerp(*bottom, b.color, t) : b.color)
                                                   : colors[static_cast<size_t>(iz * (nx + 1) + ix)]);
        }
    for (int iz = 0; iz < nz; ++iz)
        for (int ix = 0; ix < nx; ++ix) {
            const int p00 = k + iz * (nx + 1) + ix, p10 = p00 + 1, p01 = p00 + nx + 1, p11 = p01 + 1;
            // Clockwise seen from above, as every face toward its viewer.
            b.mesh.triangles.insert(b.mesh.triangles.end(), {p00, p01, p11, p00, p11, p10});
        }
    return true;
}
void BuildPart(Mesh& mesh, const json& part, const std::string& file, const std::string& at) {
    {
        Builder b{mesh, Vector3::zero, Color::white};
        if (part.contains("center") && !ReadVec(part["center"], b.partCenter))
            ContentError::Report(file, at + ".center", "[x, y, z]", ContentJson::Describe(part["center"]));
        if (part.contains("color") &&
            !(part["color"].is_string() && Color::FromHex(part["color"].get<std::string>(), b.color)))
            ContentError::Report(file, at + ".color", "\"#RRGGBB\"", ContentJson::Describe(part["color"]));
        const std::string axis = Text(part, "axis", "z");
        Vector3 size;
        if (part.contains("box")) {
            if (ReadVec(part["box"], size))
                Box(b, b.partCenter, size);
            else
                ContentError::Report(file, at + ".box", "[x, y, z]", ContentJson::Describe(part["box"]));
        } else if (part.contains("cylinder") && part["cylinder"].is_object()) {
            const json& c = part["cylinder"];
            const float radius = Number(c, "radius", 0.5f);
            Cylinder(b, b.partCenter, radius, std::max(Number(c, "radiusTop", radius), 0.0f),
                     Number(c, "length", 1.0f), Count(c, "segments", 16), axis);
        } else if (part.contains("ridge") && part["ridge"].is_object()) {
            Color bottom = b.color;
            if (part.contains("colorBottom") && part["colorBottom"].is_string())
                Color::FromHex(part["colorBottom"].get<std::string>(), bottom);
            Ridge(b, b.partCenter, part["ridge"], bottom);
        } else if (part.contains("star") && part["star"].is_object()) {
            const json& s = part["star"];
            Star(b, b.partCenter, Count(s, "points", 5), Number(s, "outer", 0.5f), Number(s, "inner", 0.25f),
                 Number(s, "depth", 0.2f), axis);
        } else if (part.contains("prism")) {
            if (!part["prism"].is_object() || !Prism(b, b.partCenter, part["prism"]))
                ContentError::Report(
                    file, at + ".prism",
                    "{\"profile\": [[z, y], ...], \"width\": w} with a convex profile of 3 to 64 "
                    "points",
                    ContentJson::Describe(part["prism"]));
        } else if (part.contains("sphere") && part["sphere"].is_object()) {
            Sphere(b, b.partCenter, part["sphere"]);
        } else if (part.contains("polygon")) {
            Color bottom;
            const bool shaded = part.contains("colorBottom") && part["colorBottom"].is_string() &&
                                Color::FromHex(part["colorBottom"].get<std::string>(), bottom);
            if (!Polygon(b, b.partCenter, part["polygon"], shaded ? &bottom : nullptr))
                ContentError::Report(file, at + ".polygon", "at least three [z, y] points",
                                     ContentJson::Describe(part["polygon"]));
        } else if (part.contains("grid")) {
            Color bottom;
            const bool shaded = part.contains("colorBottom") && part["colorBottom"].is_string() &&
                                Color::FromHex(part["colorBottom"].get<std::string>(), bottom);
            if (!part["grid"].is_object() || !Grid(b, b.partCenter, part["grid"], shaded ? &bottom : nullptr))
                ContentError::Report(
                    file, at + ".grid",
                    "{\"size\": [x, z], \"cells\": [nx, nz]} with (nx + 1) * (nz + 1) heights "
                    "and colors",
                    ContentJson::Describe(part["grid"]));
        } else {
            ContentError::Report(file, at, "a box, cylinder, star, ridge, prism, sphere, polygon or grid part",
                                 ContentJson::Describe(part));
        }
    }
}

void FinishUv2(Mesh& mesh, const json& doc, const std::string& file) {
    // Baked light: lightmap coordinates, one [u, v] per vertex in the order the parts make them.
    if (doc.contains("uv2")) {
        const json& uv2 = doc["uv2"];
        bool ok = uv2.is_array() && uv2.size() == mesh.vertices.size();
        for (size_t i = 0; ok && i < uv2.size(); ++i) {
            const json& t = uv2[i];
            ok = t.is_array() && t.size() == 2 && t[0].is_number() && t[1].is_number();
            if (ok)
                mesh.uv2.emplace_back(Clamped(t[0]), Clamped(t[1]));
        }
        if (!ok) {
            mesh.uv2.clear();
            ContentError::Report(file, "uv2", std::to_string(mesh.vertices.size()) + " [u, v] pairs",
                                 uv2.is_array() ? std::to_string(uv2.size()) + " entries or a bad one"
                                                : "something else");
        }
    }
}
} // namespace

std::shared_ptr<Mesh> MeshLoader::FromJson(std::string_view text, const std::string& file) {
    std::string syntax;
    const json doc = ContentJson::Parse(text, &syntax);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("parts") || !doc["parts"].is_array()) {
        ContentError::Report(file, "", "an object with \"parts\"",
                             doc.is_discarded() ? "text that is not JSON (" + syntax + ")"
                                                : ContentJson::Describe(doc));
        return nullptr;
    }
    auto mesh = std::make_shared<Mesh>();
    for (size_t i = 0; i < doc["parts"].size(); ++i) {
        const json& part = doc["parts"][i];
        const std::string at = "parts[" + std::to_string(i) + "]";
        if (mesh->vertices.size() > kMaxVertices) {
            ContentError::Report(file, at, "at most " + std::to_string(kMaxVertices) + " vertices in a mesh",
                                 std::to_string(mesh->vertices.size()) +
                                     " before this part; it and the rest are left out");
            break;
        }
        if (!part.is_object()) {
            ContentError::Report(file, at, "an object", ContentJson::Describe(part));
            continue;
        }
        PartNumbers numbers;
        t_part = &numbers;
        BuildPart(*mesh, part, file, at);
        t_part = nullptr;
        if (numbers.outOfRange)
            ContentError::Report(file, at, "numbers within \u00b11e6",
                                 "a number out of range (held to the range)");
        if (numbers.wrongKind)
            ContentError::Report(file, at, "values of the kinds the part takes",
                                 "another kind (its default used)");
    }
    FinishUv2(*mesh, doc, file);
    mesh->MarkChanged();
    return mesh;
}

void MeshLoader::RegisterLoader() {
    Resources::RegisterLoader(
        typeid(Mesh), {".mesh.json"},
        [](const std::string& file, const std::string&) -> std::shared_ptr<Asset> {
            std::string text;
            if (!OutsideFile::ReadContent(file, file, OutsideFile::kContentBytes, &text))
                return nullptr;
            return MeshLoader::FromJson(text, file);
        });
}
