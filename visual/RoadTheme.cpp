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

namespace {
// The two ends of a box-strip face: its four corners paired by z. On a slope the strip's
// cross-sections lean back, so the corners of one end differ a little in z; sorting still pairs
// them while the road is no thicker than its segments are long. False for a face along no z.
bool FaceEnds(const Mesh& mesh, size_t q, Vector3 (&ends)[2][2]) {
    size_t order[4] = {q, q + 1, q + 2, q + 3};
    std::sort(std::begin(order), std::end(order),
              [&](size_t a, size_t b) { return mesh.vertices[a].z < mesh.vertices[b].z; });
    if (mesh.vertices[order[2]].z - mesh.vertices[order[1]].z < 1e-4f)
        return false;
    for (int e = 0; e < 2; ++e) {
        ends[e][0] = mesh.vertices[order[2 * e]];
        ends[e][1] = mesh.vertices[order[2 * e + 1]];
        if (ends[e][0].y < ends[e][1].y) // the top first
            std::swap(ends[e][0], ends[e][1]);
    }
    return true;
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
    std::vector<MeshFilter*> fresh;
    for (MeshFilter* filter : gameObject()->GetComponentsInChildren<MeshFilter>()) {
        const std::shared_ptr<Mesh>& mesh = filter->mesh;
        if (!mesh || mesh->vertices.empty() || !mesh->colors.empty() ||
            mesh->vertices.size() != mesh->normals.size() || mesh->vertices.size() % 4 != 0)
            continue;
        if (std::any_of(m_dressed.begin(), m_dressed.end(),
                        [&](const Ref<MeshFilter>& f) { return f.Get() == filter; }))
            continue;
        fresh.push_back(filter);
    }
    // The ground's floor is one level under the whole road, fillDepth below its lowest foot: a
    // raised piece gets a taller body, never one that stops short above the scenery. A map's
    // pieces all appear in one frame, so the floor is known before the first is laid.
    for (MeshFilter* filter : fresh)
        if (IsPlayersRoad(*filter))
            for (const Vector3& v : filter->mesh->vertices)
                m_floorY = std::min(m_floorY, filter->transform()->TransformPoint(v).y - fillDepth);
    for (MeshFilter* filter : fresh) {
        const std::shared_ptr<Mesh> piece = filter->mesh; // the ground hangs from this, not the dress
        Dress(*filter);
        m_dressed.push_back(Ref<MeshFilter>(filter));
        if (IsPlayersRoad(*filter))
            AddGround(*filter, *piece);
    }
}

bool RoadTheme::IsPlayersRoad(const MeshFilter& filter) const {
    return filter.mesh && !filter.mesh->vertices.empty() &&
           filter.transform()->TransformPoint(filter.mesh->bounds().center).x >= ghostRoadX;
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
        Vector3 ends[2][2];
        if (!FaceEnds(src, q, ends))
            continue;
        size_t top[2] = {q, q}, foot[2] = {q, q};
        for (int e = 0; e < 2; ++e)
            for (size_t i = q; i < q + 4; ++i) {
                if (src.vertices[i] == ends[e][0])
                    top[e] = i;
                if (src.vertices[i] == ends[e][1])
                    foot[e] = i;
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

std::shared_ptr<Mesh> RoadTheme::BuildGround(const Mesh& src, float backX, float floorY) const {
    auto mesh = std::make_shared<Mesh>();
    const auto add = [&](const Vector3(&p)[4], const Vector3& n, const Color(&c)[4], const Vector2(&uv)[4]) {
        const int k = static_cast<int>(mesh->vertices.size());
        for (int i = 0; i < 4; ++i) {
            mesh->vertices.push_back(p[i]);
            mesh->normals.push_back(n);
            mesh->colors.push_back(c[i]);
            mesh->uv.push_back(uv[i]);
        }
        // Clockwise seen from where the normal points, as every face here. The diagonals give the
        // quad's facing even where a slope has closed one of its edges to a point.
        const Vector3 face = Vector3::Cross(p[2] - p[0], p[3] - p[1]);
        if (Vector3::Dot(face, n) > 0)
            mesh->triangles.insert(mesh->triangles.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
        else
            mesh->triangles.insert(mesh->triangles.end(), {k, k + 2, k + 1, k, k + 3, k + 2});
    };
    const auto bandColor = [&](float depth, float z) {
        if (fillColors.empty())
            return sideBottomColor;
        // The bands' borders wave a little along the track.
        const float wobble = 0.25f * std::sin(z * 0.37f) + 0.15f * std::sin(z * 1.3f + 0.5f);
        const float at = std::max(0.0f, depth + wobble) / std::max(bandDepth, 0.1f);
        const size_t band = std::min(static_cast<size_t>(at), fillColors.size() - 1);
        return fillColors[band];
    };
    // Band rows down a face from its top edge to the floor: each row's border a straight line at
    // its depth under the road's foot, below the last band one tall row. corner(i, y) is the
    // face's point at height y on its edge i (0 or 1), depth(i, y) how far under the foot it is.
    const auto bands = [&](const auto& corner, const auto& depthAt, float top0, float top1, const Vector3& n,
                           const auto& uvAt, float floor0, float floor1) {
        const float step = std::max(bandDepth * 0.5f, 0.25f);
        const float last = bandDepth * static_cast<float>(std::max<size_t>(fillColors.size(), 1)) + 1.0f;
        float d0 = 0; // depth under each edge's top, going down together
        for (int guard = 0; guard < 4096; ++guard) {
            // On a slope one edge reaches the floor first: it stays there while the other goes on.
            const float y0 = std::max(floor0, top0 - d0), y1 = std::max(floor1, top1 - d0);
            if (y0 <= floor0 && y1 <= floor1)
                break;
            const float below = d0 >= last ? 1e9f : step;
            const float b0 = std::max(floor0, y0 - below), b1 = std::max(floor1, y1 - below);
            const Vector3 p[4] = {corner(0, y0), corner(1, y1), corner(1, b1), corner(0, b0)};
            const Color c[4] = {bandColor(depthAt(0, y0), p[0].z), bandColor(depthAt(1, y1), p[1].z),
                                bandColor(depthAt(1, b1), p[2].z), bandColor(depthAt(0, b0), p[3].z)};
            const Vector2 uv[4] = {uvAt(p[0]), uvAt(p[1]), uvAt(p[2]), uvAt(p[3])};
            add(p, n, c, uv);
            d0 += below;
        }
    };
    const auto sideUv = [](const Vector3& p) { return Vector2(p.z / 6.0f, p.y / 6.0f); };
    const auto capUv = [](const Vector3& p) { return Vector2(p.x / 6.0f, p.y / 6.0f); };

    struct Span {
        Vector3 top[2];  // the road's top corners at each end (toward the camera's side or not)
        Vector3 foot[2]; // the foot of the face toward the camera at each end
    };
    std::vector<Vector3> surface; // pairs: a top face's near end and far end
    std::vector<Span> sides;
    for (size_t q = 0; q + 3 < src.vertices.size(); q += 4) {
        const Vector3 n = src.normals[q];
        Vector3 ends[2][2];
        if ((n.y <= 0.5f && n.x < 0.5f) || !FaceEnds(src, q, ends))
            continue;
        if (n.y > 0.5f) {
            surface.push_back(ends[0][0]);
            surface.push_back(ends[1][0]);
        } else {
            sides.push_back({{ends[0][0], ends[1][0]}, {ends[0][1], ends[1][1]}});
        }
    }
    if (surface.empty() && sides.empty())
        return mesh;
    // The ground's surface, just under each top face, from the road's middle back to backX.
    const Color g[4] = {groundColor, groundColor, groundColor, groundColor};
    // Seen at a grazing angle, grain would only flicker: the surface reads one texel.
    const Vector2 flat[4] = {Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f),
                             Vector2(0.5f, 0.5f)};
    for (size_t i = 0; i + 1 < surface.size(); i += 2) {
        const float y0 = surface[i].y - groundSink, y1 = surface[i + 1].y - groundSink;
        const Vector3 p[4] = {Vector3(0, y0, surface[i].z), Vector3(backX, y0, surface[i].z),
                              Vector3(backX, y1, surface[i + 1].z), Vector3(0, y1, surface[i + 1].z)};
        add(p, Vector3(0, 1, 0), g, flat);
    }
    // The side toward the camera: from the foot of the road's face down to the floor, in bands.
    for (const Span& s : sides) {
        const Vector3 n = Vector3(1, 0, 0);
        bands([&](int e, float y) { return Vector3(s.foot[e].x, y, s.foot[e].z); },
              [&](int e, float y) { return s.foot[e].y - y; }, s.foot[0].y, s.foot[1].y, n, sideUv, floorY,
              floorY);
    }
    // The two ends: a wall across the piece's first and last cross-section, from the ground's
    // surface down to the floor and from the road's face back to backX, so that past the end of
    // a piece (a gap, a jump's lip) the ground reads as a cliff and nothing behind it shows.
    const auto byZ = [](const Span& a, const Span& b) { return a.foot[0].z < b.foot[0].z; };
    if (!sides.empty()) {
        const Span first = *std::min_element(sides.begin(), sides.end(), byZ);
        const Span last = *std::max_element(sides.begin(), sides.end(), byZ);
        for (const int end : {0, 1}) {
            const Span& s = end == 0 ? first : last;
            const Vector3 foot = s.foot[end], top = s.top[end];
            const float z = end == 0 ? std::min(foot.z, top.z) : std::max(foot.z, top.z);
            const float surfaceY = top.y - groundSink;
            const Vector3 n(0, 0, end == 0 ? -1.0f : 1.0f);
            // The road's own height first (the ground behind it), then the bands below its foot.
            const Vector3 upper[4] = {Vector3(foot.x, surfaceY, z), Vector3(backX, surfaceY, z),
                                      Vector3(backX, foot.y, z), Vector3(foot.x, foot.y, z)};
            const Color gc[4] = {groundColor, groundColor, bandColor(0, z), bandColor(0, z)};
            const Vector2 uv[4] = {capUv(upper[0]), capUv(upper[1]), capUv(upper[2]), capUv(upper[3])};
            add(upper, n, gc, uv);
            bands([&](int e, float y) { return Vector3(e == 0 ? foot.x : backX, y, z); },
                  [&](int, float y) { return foot.y - y; }, foot.y, foot.y, n, capUv, floorY, floorY);
        }
    }
    mesh->MarkChanged();
    return mesh;
}

void RoadTheme::AddGround(MeshFilter& filter, const Mesh& src) {
    const Transform& t = *filter.transform();
    if (fillDepth <= 0 || src.vertices.empty())
        return;
    // The ground is built in the piece's own space; groundBack and the floor are world x and y,
    // so the piece is taken as unrotated and unscaled, as every map's pieces are.
    const Vector3 origin = t.TransformPoint(Vector3::zero);
    std::shared_ptr<Mesh> ground = BuildGround(src, groundBack - origin.x, m_floorY - origin.y);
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
