#include "visual/RoadTheme.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mesh.h"
#include "platform/core/Reflector.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"

#include <algorithm>
#include <cmath>

void RoadTheme::Reflect(Reflector& r) {
    r.Field("surfaceColor", &RoadTheme::surfaceColor);
    r.Field("edgeColor", &RoadTheme::edgeColor);
    r.Field("sideTopColor", &RoadTheme::sideTopColor);
    r.Field("sideBottomColor", &RoadTheme::sideBottomColor);
    r.Field("edgeWidth", &RoadTheme::edgeWidth);
    r.Field("material", &RoadTheme::material);
    r.Field("groundColor", &RoadTheme::groundColor);
    r.Field("fillColors", &RoadTheme::fillColors);
    r.Field("bandDepth", &RoadTheme::bandDepth);
    r.Field("fillDepth", &RoadTheme::fillDepth);
    r.Field("groundBack", &RoadTheme::groundBack);
    r.Field("groundSink", &RoadTheme::groundSink);
}

namespace {
// The grain of the ground's side: soft speckles and thin strata, light enough that the bands'
// colours lead. Made once per race scene; repeats every 6 m, mipmapped so it never shimmers.
std::shared_ptr<Texture2D> GroundGrain() {
    constexpr int kSize = 64;
    std::vector<Color32> pixels(static_cast<size_t>(kSize * kSize));
    uint32_t state = 0x2545f491u;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float strata = 0.04f * std::sin(static_cast<float>(y) * 0.6f +
                                                  1.2f * std::sin(static_cast<float>(x) * 0.1f));
            float v = 0.92f + strata + 0.08f * (next() - 0.5f);
            if (next() < 0.035f)
                v -= 0.12f; // a pebble
            const auto c = static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f);
            pixels[static_cast<size_t>(y * kSize + x)] = Color32{c, c, c, 255};
        }
    auto tex = std::make_shared<Texture2D>();
    tex->SetPixels32(kSize, kSize, std::move(pixels));
    tex->SetFilterMode(FilterMode::Trilinear);
    tex->SetWrapMode(TextureWrapMode::Repeat);
    tex->Apply();
    return tex;
}
} // namespace

void RoadTheme::LateUpdate() {
    // Pieces appear when a map (or the ghost's copy) is instantiated and build their mesh on
    // their first frame; a piece whose mesh carries colours is dressed already. The race builds
    // its roads while it sets up, so looking stops after two seconds and a steady frame does
    // nothing here. The dressed copies are only drawn, so with nothing to draw none is made.
    if (++m_framesLooked > 120 || Engine::DrawsNothing()) {
        SetEnabled(false);
        return;
    }
    for (MeshFilter* filter : gameObject()->GetComponentsInChildren<MeshFilter>()) {
        const std::shared_ptr<Mesh>& mesh = filter->mesh;
        if (!mesh || mesh->vertices.empty() || !mesh->colors.empty() ||
            mesh->vertices.size() != mesh->normals.size() || mesh->vertices.size() % 4 != 0)
            continue;
        if (std::any_of(m_dressed.begin(), m_dressed.end(),
                        [&](const Ref<MeshFilter>& f) { return f.Get() == filter; }))
            continue;
        Dress(*filter);
        m_dressed.push_back(Ref<MeshFilter>(filter));
        AddGround(*filter);
    }
}

void RoadTheme::Dress(MeshFilter& filter) {
    const Mesh& src = *filter.mesh;
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = src.vertices;
    mesh->normals = src.normals;
    mesh->uv = src.uv;
    mesh->triangles = src.triangles;
    mesh->colors.assign(src.vertices.size(), sideBottomColor);
    for (size_t q = 0; q + 3 < src.vertices.size(); q += 4) {
        const Vector3 n = src.normals[q];
        if (n.y > 0.5f) {
            for (size_t i = q; i < q + 4; ++i)
                mesh->colors[i] = surfaceColor;
            continue;
        }
        if (n.x < 0.5f)
            continue;
        // The face toward the camera: its two corners at each end of the segment, top and foot.
        size_t top[2] = {q, q}, foot[2] = {q, q};
        const float z0 = src.vertices[q].z;
        size_t ends[2][2];
        int count[2] = {0, 0};
        for (size_t i = q; i < q + 4; ++i) {
            const int e = std::fabs(src.vertices[i].z - z0) < 1e-4f ? 0 : 1;
            if (count[e] < 2)
                ends[e][count[e]++] = i;
        }
        if (count[0] != 2 || count[1] != 2)
            continue;
        for (int e = 0; e < 2; ++e) {
            const bool firstHigher = src.vertices[ends[e][0]].y > src.vertices[ends[e][1]].y;
            top[e] = firstHigher ? ends[e][0] : ends[e][1];
            foot[e] = firstHigher ? ends[e][1] : ends[e][0];
        }
        for (int e = 0; e < 2; ++e) {
            mesh->colors[top[e]] = sideTopColor;
            mesh->colors[foot[e]] = sideBottomColor;
        }
        // The edge: a strip just in front of the face, from its top down by edgeWidth.
        const Vector3 out(0.01f, 0, 0), down(0, -edgeWidth, 0);
        const int k = static_cast<int>(mesh->vertices.size());
        const Vector3 a = src.vertices[top[0]] + out, b = src.vertices[top[1]] + out;
        mesh->vertices.insert(mesh->vertices.end(), {a, a + down, b + down, b});
        mesh->normals.insert(mesh->normals.end(), {n, n, n, n});
        mesh->uv.insert(mesh->uv.end(), {Vector2(0, 1), Vector2(0, 0), Vector2(1, 0), Vector2(1, 1)});
        mesh->colors.insert(mesh->colors.end(), {edgeColor, edgeColor, edgeColor, edgeColor});
        // Wound like the face it lies on.
        const Vector3 faceNormal = Vector3::Cross(a + down - a, b - a);
        if (Vector3::Dot(faceNormal, n) > 0)
            mesh->triangles.insert(mesh->triangles.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
        else
            mesh->triangles.insert(mesh->triangles.end(), {k, k + 2, k + 1, k, k + 3, k + 2});
    }
    mesh->MarkChanged();
    filter.mesh = mesh;
    if (material)
        if (auto* renderer = filter.GetComponent<MeshRenderer>()) {
            renderer->materials.clear();
            renderer->materials.push_back(material);
        }
}

std::shared_ptr<Mesh> RoadTheme::BuildGround(const Mesh& src, float backX) const {
    auto mesh = std::make_shared<Mesh>();
    const auto add = [&](const Vector3(&p)[4], const Vector3& n, const Color(&c)[4], const Vector2(&uv)[4]) {
        const int k = static_cast<int>(mesh->vertices.size());
        for (int i = 0; i < 4; ++i) {
            mesh->vertices.push_back(p[i]);
            mesh->normals.push_back(n);
            mesh->colors.push_back(c[i]);
            mesh->uv.push_back(uv[i]);
        }
        // Clockwise seen from where the normal points, as every face here.
        const Vector3 face = Vector3::Cross(p[1] - p[0], p[2] - p[0]);
        if (Vector3::Dot(face, n) > 0)
            mesh->triangles.insert(mesh->triangles.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
        else
            mesh->triangles.insert(mesh->triangles.end(), {k, k + 2, k + 1, k, k + 3, k + 2});
    };
    const auto grainUv = [](const Vector3& p) { return Vector2(p.z / 6.0f, p.y / 6.0f); };
    const auto bandColor = [&](float depth, float z) {
        if (fillColors.empty())
            return sideBottomColor;
        // The bands' borders wave a little along the track.
        const float wobble = 0.25f * std::sin(z * 0.37f) + 0.15f * std::sin(z * 1.3f + 0.5f);
        const float at = std::max(0.0f, depth + wobble) / std::max(bandDepth, 0.1f);
        const size_t band = std::min(static_cast<size_t>(at), fillColors.size() - 1);
        return fillColors[band];
    };
    for (size_t q = 0; q + 3 < src.vertices.size(); q += 4) {
        const Vector3 n = src.normals[q];
        // The ground's surface, under each top face, from the road's middle back to groundBack.
        if (n.y > 0.5f) {
            Vector3 a = src.vertices[q], b = a;
            for (size_t i = q + 1; i < q + 4; ++i) {
                const Vector3& v = src.vertices[i];
                if (v.z < a.z - 1e-4f || (std::fabs(v.z - a.z) <= 1e-4f && v.y > a.y))
                    a = v;
                if (v.z > b.z + 1e-4f || (std::fabs(v.z - b.z) <= 1e-4f && v.y > b.y))
                    b = v;
            }
            if (b.z - a.z < 1e-3f)
                continue;
            const float y0 = a.y - groundSink, y1 = b.y - groundSink;
            const Vector3 p[4] = {Vector3(0, y0, a.z), Vector3(backX, y0, a.z), Vector3(backX, y1, b.z),
                                  Vector3(0, y1, b.z)};
            const Color c[4] = {groundColor, groundColor, groundColor, groundColor};
            // Seen at a grazing angle, grain would only flicker: the surface reads one texel.
            const Vector2 uv[4] = {Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f),
                                   Vector2(0.5f, 0.5f)};
            add(p, Vector3(0, 1, 0), c, uv);
            continue;
        }
        if (n.x < 0.5f)
            continue;
        // The side toward the camera: from the foot of the road's face straight down, in bands.
        Vector3 foot[2];
        int found = 0;
        const float z0 = src.vertices[q].z;
        for (int e = 0; e < 2; ++e) {
            bool have = false;
            for (size_t i = q; i < q + 4; ++i) {
                const Vector3& v = src.vertices[i];
                if ((std::fabs(v.z - z0) < 1e-4f ? 0 : 1) != e)
                    continue;
                if (!have || v.y < foot[e].y)
                    foot[e] = v;
                have = true;
            }
            found += have ? 1 : 0;
        }
        if (found != 2 || std::fabs(foot[1].z - foot[0].z) < 1e-4f)
            continue;
        if (foot[0].z > foot[1].z)
            std::swap(foot[0], foot[1]);
        // Bands as rows of quads, so each border is a straight line at its depth.
        float top = 0;
        while (top < fillDepth) {
            const float bottom = std::min(fillDepth, top + std::max(bandDepth * 0.5f, 0.25f));
            const Vector3 p[4] = {foot[0] - Vector3(0, top, 0), foot[1] - Vector3(0, top, 0),
                                  foot[1] - Vector3(0, bottom, 0), foot[0] - Vector3(0, bottom, 0)};
            const Color c[4] = {bandColor(top, p[0].z), bandColor(top, p[1].z), bandColor(bottom, p[2].z),
                                bandColor(bottom, p[3].z)};
            const Vector2 uv[4] = {grainUv(p[0]), grainUv(p[1]), grainUv(p[2]), grainUv(p[3])};
            add(p, n, c, uv);
            top = bottom;
            // Below a few bands the colour stays: one tall quad to the bottom.
            if (top >= bandDepth * static_cast<float>(std::max<size_t>(fillColors.size(), 1)) + 1.0f &&
                top < fillDepth) {
                const Vector3 r[4] = {foot[0] - Vector3(0, top, 0), foot[1] - Vector3(0, top, 0),
                                      foot[1] - Vector3(0, fillDepth, 0), foot[0] - Vector3(0, fillDepth, 0)};
                const Color last = fillColors.empty() ? sideBottomColor : fillColors.back();
                const Color d[4] = {last, last, last, last};
                const Vector2 ruv[4] = {grainUv(r[0]), grainUv(r[1]), grainUv(r[2]), grainUv(r[3])};
                add(r, n, d, ruv);
                break;
            }
        }
    }
    mesh->MarkChanged();
    return mesh;
}

void RoadTheme::AddGround(MeshFilter& filter) {
    const Transform& t = *filter.transform();
    const Mesh& src = *filter.mesh;
    if (fillDepth <= 0 || src.vertices.empty() || t.TransformPoint(src.bounds().center).x < ghostRoadX)
        return;
    // The ground is built in the piece's own space; groundBack is a world x, so the piece is
    // taken as unrotated and unscaled across the track, as every map's pieces are.
    std::shared_ptr<Mesh> ground = BuildGround(src, groundBack - t.TransformPoint(Vector3::zero).x);
    if (ground->vertices.empty())
        return;
    if (!m_groundMaterial) {
        m_groundMaterial =
            material ? std::make_shared<Material>(*material) : std::make_shared<Material>("Lit");
        m_groundMaterial->mainTexture = GroundGrain();
    }
    // A child without a collider: seen, never touched.
    GameObject* go = GameObject::Create("Ground", filter.transform());
    go->AddComponent<MeshFilter>()->mesh = ground;
    go->AddComponent<MeshRenderer>()->materials.push_back(m_groundMaterial);
}
