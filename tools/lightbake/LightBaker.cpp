/*
 * Fills a square lightmap by walking the mesh's triangles in uv2 space and casting rays from the
 * matching surface points. Bake turns a texel centre into barycentric weights, blends position and
 * normal with them and asks LightAt for the colour, which sends its sun and sky rays through Cast.
 * One random state runs through the whole bake, so the order of triangles and texels affects the
 * noise. Light stays in floats until the padding has spread, and is packed into bytes last.
 */
#include "tools/lightbake/LightBaker.h"

#include "platform/core/Mesh.h"
#include "platform/math/Mathf.h"
#include "platform/render/ImageFile.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kEpsilon = 1e-4f;

// A xorshift step: s must not be zero, as shifts and xors would keep it there. The upper 24 bits
// divided by 2^24 give a value from 0 up to, but not including, 1.
float Random01(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s >> 8) / 16777216.0f;
}

// Two directions across a unit vector.
void Basis(const Vector3& n, Vector3& t, Vector3& b) {
    // Crossing n with an axis almost parallel to it would leave next to nothing to normalise, so
    // the axis changes once n leans far along x.
    t = (std::fabs(n.x) > 0.9f ? Vector3::Cross(n, Vector3::up) : Vector3::Cross(n, Vector3::right))
            .normalized();
    b = Vector3::Cross(n, t);
}

enum class Hit { None, Mesh, Ground };

// What the ray from o along d meets first: a face of the mesh, the ground, or nothing.
Hit Cast(const Mesh& mesh, bool ground, const Vector3& o, const Vector3& d, float maxT) {
    Hit far = Hit::None;
    // The ground shortens maxT before the faces are tried, so a face counts only if it is nearer.
    // From o.y = 2 with d.y = -0.5 the ground is met at t = 4.
    if (ground && d.y < 0 && o.y >= 0 && -o.y / d.y < maxT) {
        maxT = -o.y / d.y;
        far = Hit::Ground;
    }
    const auto& v = mesh.vertices;
    for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
        const Vector3& a = v[static_cast<size_t>(mesh.triangles[i])];
        const Vector3 e1 = v[static_cast<size_t>(mesh.triangles[i + 1])] - a;
        const Vector3 e2 = v[static_cast<size_t>(mesh.triangles[i + 2])] - a;
        const Vector3 p = Vector3::Cross(d, e2);
        const float det = Vector3::Dot(e1, p);
        // Near zero the ray runs along the triangle's plane or the triangle has no area. Taking
        // fabs lets faces block from both sides.
        if (std::fabs(det) < 1e-9f)
            continue;
        const float inv = 1.0f / det;
        const Vector3 s = o - a;
        const float u = Vector3::Dot(s, p) * inv;
        if (u < 0 || u > 1)
            continue;
        const Vector3 q = Vector3::Cross(s, e1);
        const float w = Vector3::Dot(d, q) * inv;
        if (w < 0 || u + w > 1)
            continue;
        const float t = Vector3::Dot(e2, q) * inv;
        // Returns at the first face in range, not the nearest, because callers only ask whether
        // something blocks. The lower bound drops hits at the ray's own start.
        if (t > kEpsilon && t < maxT)
            return Hit::Mesh;
    }
    return far;
}

// Barycentric coordinates of p in the 2D triangle (a, b, c).
bool Barycentric(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c, float& u, float& v,
                 float& w) {
    // Twice the signed area, so either winding works; a triangle without area has no weights and
    // is refused.
    const float den = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    if (std::fabs(den) < 1e-12f)
        return false;
    u = ((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / den;
    v = ((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / den;
    w = 1 - u - v;
    return true;
}
} // namespace

Color LightBaker::LightAt(const Mesh& mesh, const LightBakeSettings& s, const Vector3& point,
                          const Vector3& normal, uint32_t& rng) {
    // Under the ground only a little light seeps: the buried foot of a prop reads as its shadow.
    if (s.ground && point.y < 0)
        return Color(s.skyColor.r * 0.2f, s.skyColor.g * 0.2f, s.skyColor.b * 0.2f, 1);
    // Lifted off the surface, so rounding does not make the rays hit the face they leave from.
    const Vector3 origin = point + normal * 0.002f;
    // The sun: a small disc of directions around the way back to it.
    const Vector3 toSun = (s.sunDirection * -1.0f).normalized();
    float sun = 0;
    const float cosine = Vector3::Dot(normal, toSun);
    // A surface turned away from the sun gets none, and skips the rays.
    if (cosine > 0) {
        Vector3 t, b;
        Basis(toSun, t, b);
        const float spread = std::tan(s.sunRadiusDegrees * Mathf::Deg2Rad);
        int lit = 0;
        const int samples = std::max(1, s.sunSamples);
        for (int i = 0; i < samples; ++i) {
            // The square root spreads the samples evenly over the disc: a quarter of them, those
            // with a random value below 0.25, land within half the radius.
            const float r = std::sqrt(Random01(rng)) * spread, a = Random01(rng) * 2 * Mathf::PI;
            const Vector3 d = (toSun + t * (r * std::cos(a)) + b * (r * std::sin(a))).normalized();
            lit += Cast(mesh, s.ground, origin, d, 1e6f) == Hit::None ? 1 : 0;
        }
        // With a cosine of 0.8 and 12 of 16 rays unblocked, sun is 0.6.
        sun = cosine * static_cast<float>(lit) / static_cast<float>(samples);
    }
    // The sky: cosine-weighted directions over the hemisphere, the share that escapes.
    Vector3 t, b;
    Basis(normal, t, b);
    float open = 0;
    const int samples = std::max(1, s.skySamples);
    for (int i = 0; i < samples; ++i) {
        const float r = std::sqrt(Random01(rng)), a = Random01(rng) * 2 * Mathf::PI;
        // Raising an even disc sample onto the hemisphere already favours directions near the
        // normal by their cosine, so the average below needs no cosine factor.
        const float x = r * std::cos(a), y = r * std::sin(a), z = std::sqrt(std::max(0.0f, 1 - r * r));
        const Vector3 d = (t * x + b * y + normal * z).normalized();
        const Hit hit = Cast(mesh, s.ground, origin, d, 1e6f);
        // If 40 of 64 rays escape and 10 reach the ground at a bounce of 0.35, sky is 43.5 / 64,
        // about 0.68.
        open += hit == Hit::None ? 1.0f : (hit == Hit::Ground ? s.groundBounce : 0.0f);
    }
    const float sky = open / static_cast<float>(samples);
    return Color(s.skyColor.r * sky + s.sunColor.r * sun, s.skyColor.g * sky + s.sunColor.g * sun,
                 s.skyColor.b * sky + s.sunColor.b * sun, 1);
}

void LightBaker::Bake(const Mesh& mesh, const LightBakeSettings& s, ImageRGBA& out) {
    const int size = std::max(1, s.size);
    out.width = out.height = size;
    out.pixels.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
    std::vector<Color> light(static_cast<size_t>(size) * static_cast<size_t>(size));
    std::vector<uint8_t> covered(light.size(), 0);
    // Random01 cannot leave a zero state, so seed 0 acts as 1.
    uint32_t rng = s.seed ? s.seed : 1;
    const float px = static_cast<float>(size);
    for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
        const size_t ia = static_cast<size_t>(mesh.triangles[i]),
                     ib = static_cast<size_t>(mesh.triangles[i + 1]),
                     ic = static_cast<size_t>(mesh.triangles[i + 2]);
        // A negative index turns huge in the cast and is skipped here too.
        if (ia >= mesh.uv2.size() || ib >= mesh.uv2.size() || ic >= mesh.uv2.size())
            continue;
        const Vector2 a = mesh.uv2[ia] * px, b = mesh.uv2[ib] * px, c = mesh.uv2[ic] * px;
        // Left at its raw length, since n is normalised later. It stands in when the mesh lacks
        // one normal per vertex or the blended normals cancel out.
        const Vector3 face =
            Vector3::Cross(mesh.vertices[ib] - mesh.vertices[ia], mesh.vertices[ic] - mesh.vertices[ia]);
        const bool smooth = mesh.normals.size() == mesh.vertices.size();
        // The first vertex's colour decides for the whole face; the three channel differences
        // together must stay under 0.01, and alpha is ignored.
        bool glows = false;
        if (ia < mesh.colors.size())
            for (const Color& g : s.glowColors)
                glows = glows || (std::fabs(mesh.colors[ia].r - g.r) + std::fabs(mesh.colors[ia].g - g.g) +
                                      std::fabs(mesh.colors[ia].b - g.b) <
                                  0.01f);
        // The bounds grow by a texel on each side to reach the edge texels accepted below, then
        // are held inside the image. Corners from x = 3.2 to 5.5 give columns 2 to 7.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))) - 1);
        const int x1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))) + 1);
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))) - 1);
        const int y1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))) + 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                float u, v, w;
                const Vector2 centre(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                if (!Barycentric(centre, a, b, c, u, v, w))
                    continue;
                // Texels the face touches by half a texel count too: bilinear reads reach them.
                const float edge =
                    0.7f /
                    std::max(1.0f, std::sqrt(std::fabs((b - a).x * (c - a).y - (b - a).y * (c - a).x)));
                // The slack shrinks as the face grows: legs of 10 texels give 0.7 / 10 = 0.07,
                // about 0.7 of a texel.
                if (u < -edge || v < -edge || w < -edge)
                    continue;
                // Texels just outside are pulled back onto the face, so no light is sampled beyond
                // it. Weights (-0.05, 0.45, 0.6) become (0, 0.45, 0.6), then about (0, 0.43, 0.57)
                // once divided by their sum.
                u = std::max(u, 0.0f), v = std::max(v, 0.0f), w = std::max(w, 0.0f);
                const float sum = u + v + w;
                u /= sum, v /= sum, w /= sum;
                const Vector3 p = mesh.vertices[ia] * u + mesh.vertices[ib] * v + mesh.vertices[ic] * w;
                Vector3 n =
                    smooth ? (mesh.normals[ia] * u + mesh.normals[ib] * v + mesh.normals[ic] * w) : face;
                if (n.sqrMagnitude() < 1e-12f)
                    n = face;
                n = n.normalized();
                const size_t at = static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x);
                // Glowing faces take 2, which halves to a full 255, and cast no rays. Where two
                // faces claim a texel, the later triangle wins.
                light[at] = glows ? Color(2, 2, 2, 1) : LightAt(mesh, s, p, n, rng);
                covered[at] = 1;
            }
    }
    // Padding takes the nearest face's light, so filtering at a piece's edge reads no black.
    for (int pass = 0; pass < 4; ++pass) {
        // Newly filled texels are marked in a copy, so they feed their neighbours only from the
        // next pass. Each pass widens the border by one texel, four in all.
        std::vector<uint8_t> next = covered;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const size_t at = static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x);
                if (covered[at])
                    continue;
                Color sum(0, 0, 0, 0);
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= size || ny >= size)
                            continue;
                        const size_t k =
                            static_cast<size_t>(ny) * static_cast<size_t>(size) + static_cast<size_t>(nx);
                        if (covered[k]) {
                            sum = sum + light[k];
                            ++n;
                        }
                    }
                if (n > 0) {
                    light[at] = sum * (1.0f / static_cast<float>(n));
                    next[at] = 1;
                }
            }
        covered.swap(next);
    }
    for (size_t i = 0; i < light.size(); ++i) {
        const Color& c = light[i];
        const auto byte = [](float f) {
            // Light of 1 is stored as 128 and 2 or more as 255; clamping comes first so the cast
            // cannot overflow.
            return static_cast<uint8_t>(std::lround(std::clamp(f * 0.5f, 0.0f, 1.0f) * 255));
        };
        out.pixels[i * 4] = byte(c.r);
        out.pixels[i * 4 + 1] = byte(c.g);
        out.pixels[i * 4 + 2] = byte(c.b);
        out.pixels[i * 4 + 3] = 255;
    }
}
