/*
 * Draws the level as a flat side view in front of an orthographic camera: the road as outlined
 * bands, a flag at the finish, the stars not yet taken and a pin at the car. LateUpdate works out
 * each frame whether to show it, at what scale and in which plane, and calls Rebuild only when the
 * scale, the plane or the star count has changed. The pin has an object of its own, so it follows
 * the car without a rebuild. The drawing helpers work on 2D points that hold world z first and y
 * second.
 */
#include "race/MapView.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mesh.h"
#include "platform/core/Reflector.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "race/CameraFllow.h"
#include "race/CarManager.h"
#include "race/DrawCube.h"
#include "race/FinishPointCon.h"
#include "race/GroundManager.h"
#include "race/MapInfo.h"
#include "race/StarCon.h"

#include <cmath>

void MapView::Reflect(Reflector& r) {
    r.Field("cameraFllow", &MapView::cameraFllow);
    r.Field("groundManager", &MapView::groundManager);
    r.Field("carManager", &MapView::carManager);
    r.Field("material", &MapView::material);
    r.Field("lineColor", &MapView::lineColor);
    r.Field("outlineColor", &MapView::outlineColor);
    r.Field("starColor", &MapView::starColor);
    r.Field("starOutline", &MapView::starOutline);
    r.Field("carColor", &MapView::carColor);
    r.Field("markerOutline", &MapView::markerOutline);
    r.Field("lineWidth", &MapView::lineWidth);
    r.Field("outlineWidth", &MapView::outlineWidth);
    r.Field("starSize", &MapView::starSize);
    r.Field("carSize", &MapView::carSize);
}

namespace {
// Shapes are flat in the plane x, facing the camera on +x; (z, y) on screen is (right, up).
struct Painter {
    // The mesh is the caller's and is only added to. A change of color applies to the vertices
    // that follow, which is how one painter draws several layers.
    Mesh& mesh;
    float x;
    Color color;
    int Vertex(Vector2 p) {
        // The 2D point goes back to the world here: its first coordinate becomes z, its second y.
        mesh.vertices.emplace_back(x, p.y, p.x);
        mesh.normals.emplace_back(1, 0, 0);
        mesh.uv.emplace_back(0, 0);
        mesh.colors.push_back(color);
        return static_cast<int>(mesh.vertices.size()) - 1;
    }
    void Triangle(Vector2 a, Vector2 b, Vector2 c) {
        // Each triangle gets three vertices of its own, so neighbours can differ in colour without
        // blending.
        const int i = Vertex(a), j = Vertex(b), k = Vertex(c);
        mesh.triangles.insert(mesh.triangles.end(), {i, j, k});
    }
    void Quad(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
        // The corners have to go round the outline in order; both triangles share the diagonal
        // from a to c.
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // A convex polygon as a fan from its first point.
    void Convex(const std::vector<Vector2>& p) {
        // n points give n - 2 triangles; fewer than three draw nothing.
        for (size_t i = 1; i + 1 < p.size(); ++i)
            Triangle(p[0], p[i], p[i + 1]);
    }
    void Disc(Vector2 c, float r, int sides) {
        for (int i = 0; i < sides; ++i) {
            const float a0 = 2 * Mathf::PI * static_cast<float>(i) / static_cast<float>(sides);
            const float a1 = 2 * Mathf::PI * static_cast<float>(i + 1) / static_cast<float>(sides);
            Triangle(c, c + Vector2(std::cos(a0), std::sin(a0)) * r,
                     c + Vector2(std::cos(a1), std::sin(a1)) * r);
        }
    }
    void Rect(Vector2 lo, Vector2 hi) { Quad(lo, Vector2(hi.x, lo.y), hi, Vector2(lo.x, hi.y)); }
};

std::vector<Vector2> StarPoints(Vector2 c, float outer, float inner) {
    std::vector<Vector2> p;
    // Ten points 36 degrees apart, starting straight up, with tips on the even ones and notches on
    // the odd ones.
    for (int i = 0; i < 10; ++i) {
        const float a = Mathf::PI * 0.5f + Mathf::PI * static_cast<float>(i) / 5;
        const float r = i % 2 == 0 ? outer : inner;
        p.push_back(c + Vector2(std::cos(a), std::sin(a)) * r);
    }
    return p;
}
} // namespace

void MapView::AddLine(Mesh& mesh, float x, const std::vector<Vector2>& points, float width,
                      const Color& color) {
    Painter p{mesh, x, color};
    const float r = width * 0.5f;
    for (size_t i = 0; i < points.size(); ++i) {
        // Round joins and ends: the band's corners meet on a disc at every point.
        p.Disc(points[i], r, 12);
        if (i + 1 == points.size())
            break;
        const Vector2 d = points[i + 1] - points[i];
        // Two points in the same place have no direction to build a band from; the disc already
        // covers them.
        if (d.sqrMagnitude() < 1e-12f)
            continue;
        // The direction turned by 90 degrees, half a width long: for a level segment and width 4
        // it is (0, 2), so the band reaches 2 to both sides.
        const Vector2 n = Vector2(-d.y, d.x).normalized() * r;
        p.Quad(points[i] - n, points[i + 1] - n, points[i + 1] + n, points[i] + n);
    }
}

void MapView::AddStar(Mesh& mesh, float x, Vector2 anchor, float scale, float size, float outline,
                      const Color& fill, const Color& edge) {
    Painter p{mesh, x, edge};
    const float outer = size * 0.5f * scale;
    p.Disc(anchor, outer * 0.5f + outline * scale, 10); // fills the outline's inner corners
    // Two passes, first the widened star in the edge colour, then the real one in the fill colour.
    // At scale 1, size 20 and outline 2 the tips go from 13.2 to 10 and the notches from 6.5 to
    // 4.5. The tips grow by more than the outline because a sharp corner needs extra length for a
    // border of even width.
    for (const float grow : {outline * scale, 0.0f}) {
        const std::vector<Vector2> star = StarPoints(anchor, outer + grow * 1.6f, outer * 0.45f + grow);
        // A star is not convex, so it is fanned from its centre, and the modulo closes the ring
        // from the last point to the first.
        for (size_t i = 0; i < star.size(); ++i)
            p.Triangle(anchor, star[i], star[(i + 1) % star.size()]);
        p.color = fill;
    }
}

void MapView::AddFlag(Mesh& mesh, float x, Vector2 anchor, float scale, const Color& edge) {
    // A pole 34 px high on the anchor and a flag of 4 × 3 squares of 6 px at its top, right of it.
    Painter p{mesh, x, edge};
    // Offsets are given in pixels and turned into world units here, so the flag keeps its size on
    // screen.
    const auto at = [&](float px, float py) { return anchor + Vector2(px, py) * scale; };
    const float o = 2.5f;
    // The dark backing of pole and flag comes first, larger by o on each side; the squares and the
    // pole are then laid over it.
    p.Rect(at(-2 - o, -o), at(2 + o, 34 + o));
    p.Rect(at(2, 16 - o), at(26 + o, 34 + o));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            // Row 0 is the lowest and column 0 touches the pole; row 2, column 3 covers 20 to 26
            // px across and 28 to 34 px up.
            p.color = (row + col) % 2 == 0 ? Color(1, 1, 1, 1) : Color(0.08f, 0.08f, 0.1f, 1);
            p.Rect(at(2 + 6.0f * static_cast<float>(col), 16 + 6.0f * static_cast<float>(row)),
                   at(8 + 6.0f * static_cast<float>(col), 22 + 6.0f * static_cast<float>(row)));
        }
    p.color = Color(0.94f, 0.94f, 0.94f, 1);
    p.Rect(at(-2, 0), at(2, 34));
}

void MapView::AddPin(Mesh& mesh, float x, Vector2 anchor, float scale, float size, const Color& fill,
                     const Color& edge) {
    // A map pin: a round head over a point that touches the anchor, in an outline and a white
    // ring, with a white dot in the middle.
    Painter p{mesh, x, edge};
    const float r = size * 0.5f;
    const auto at = [&](float px, float py) { return anchor + Vector2(px, py) * scale; };
    const Vector2 head = at(0, r * 1.9f);
    // Outline, white ring and fill, from large to small so that each leaves a rim of the one
    // before. A size of 30 gives radii of 17.5, 15 and 12 around a head 28.5 px above the anchor.
    const float rings[3] = {r + 2.5f, r, r - 3.0f};
    const Color colors[3] = {edge, Color(1, 1, 1, 1), fill};
    for (int k = 0; k < 3; ++k) {
        p.color = colors[k];
        const float q = rings[k];
        // The white layer's tip touches the anchor; the outline's reaches 3 px below it and the
        // fill's stops 4.5 px above.
        const float tip = k == 0 ? -3.0f : k == 1 ? 0.0f : 4.5f;
        // The upper corners lie about 0.82 q from the head's centre, inside the disc, so no gap
        // shows where point and head meet.
        p.Triangle(at(0, tip), at(-q * 0.72f, r * 1.9f - q * 0.4f), at(q * 0.72f, r * 1.9f - q * 0.4f));
        p.Disc(head, q * scale, 16);
    }
    p.color = Color(1, 1, 1, 1);
    p.Disc(head, r * 0.32f * scale, 10);
}

void MapView::Awake() {
    // Makes a child with an empty mesh that the filter and this object share, so that later
    // changes to the mesh show without assigning it again. The renderer starts off, as LateUpdate
    // decides when to show it.
    const auto makeChild = [&](const char* name, std::shared_ptr<Mesh>& mesh) {
        GameObject* go = GameObject::Create(name, transform());
        go->SetLayer(gameObject()->layer());
        mesh = std::make_shared<Mesh>();
        go->AddComponent<MeshFilter>()->mesh = mesh;
        auto* renderer = go->AddComponent<MeshRenderer>();
        renderer->materials.push_back(material ? material : std::make_shared<Material>("Sprite"));
        renderer->SetEnabled(false);
        return Ref<MeshRenderer>(renderer);
    };
    m_track = makeChild("MapTrack", m_trackMesh);
    m_car = makeChild("MapCar", m_carMesh);
}

std::vector<std::vector<Vector2>> MapView::TrackLines() const {
    std::vector<std::vector<Vector2>> lines;
    const GroundManager* ground = groundManager.Get();
    GameObject* road = ground ? ground->firstRoad.Get() : nullptr;
    if (!road)
        return lines;
    for (const DrawCube* piece : road->GetComponentsInChildren<DrawCube>()) {
        // A piece with fewer than two points has no stretch of road to draw.
        if (piece->lenghVectors.size() < 2)
            continue;
        auto& line = lines.emplace_back();
        for (const Vector3& v : piece->lenghVectors)
            line.emplace_back(v.z, v.y);
    }
    return lines;
}

void MapView::Rebuild(float x, float scale) {
    Mesh& mesh = *m_trackMesh;
    mesh.Clear();
    const std::vector<std::vector<Vector2>> lines = TrackLines();
    // A point less than a pixel and a half from the last one kept adds nothing at this size.
    std::vector<std::vector<Vector2>> kept;
    // Thins each line for the present scale: at 0.1 units a pixel, points within 0.15 of the last
    // one kept are dropped. The last point is kept regardless, so a piece still ends where the
    // road does.
    for (const auto& line : lines) {
        auto& out = kept.emplace_back();
        for (size_t i = 0; i < line.size(); ++i)
            if (out.empty() || i + 1 == line.size() || (line[i] - out.back()).magnitude() > 1.5f * scale)
                out.push_back(line[i]);
    }
    // All outlines go in before the fills, and the fills lie 0.01 nearer the camera. Drawn piece
    // by piece, the outline of one could cut across the fill of its neighbour. A line of 6 px with
    // an outline of 2 px is backed by a band of 10 px.
    for (const auto& line : kept)
        AddLine(mesh, x, line, (lineWidth + 2 * outlineWidth) * scale, outlineColor);
    for (const auto& line : kept)
        AddLine(mesh, x + 0.01f, line, lineWidth * scale, lineColor);

    // Counted by the same rule as in LateUpdate; if the two differed, the mesh would be rebuilt
    // every frame.
    m_builtStars = 0;
    GameObject* road = groundManager ? groundManager->firstRoad.Get() : nullptr;
    if (road) {
        if (const auto* finish = road->GetComponentInChildren<FinishPointCon>(true)) {
            const Vector3 f = finish->transform()->position();
            // Flag and stars get planes of their own in front of the road, at 0.02 and 0.03.
            AddFlag(mesh, x + 0.02f, Vector2(f.z, f.y), scale, markerOutline);
        }
        for (const StarCon* star : road->GetComponentsInChildren<StarCon>()) {
            if (star->isDestroy)
                continue;
            const Vector3 s = star->transform()->position();
            AddStar(mesh, x + 0.03f, Vector2(s.z, s.y), scale, starSize, outlineWidth, starColor,
                    starOutline);
            ++m_builtStars;
        }
    }
    mesh.MarkChanged();
    // The pin is drawn in pixels around its own origin; its object carries the size.
    m_carMesh->Clear();
    // Built at scale 1 around the tip, so that the object's position puts the tip on the car.
    AddPin(*m_carMesh, 0, Vector2(0, 0), 1, carSize, carColor, markerOutline);
    m_carMesh->MarkChanged();
    // Remembered for LateUpdate, which compares each frame's values with the ones last built.
    m_builtScale = scale;
    m_builtX = x;
}

void MapView::LateUpdate() {
    const CameraFllow* follow = cameraFllow.Get();
    const Camera* cam = follow ? follow->GetComponent<Camera>() : nullptr;
    // The view depends on an orthographic camera, since one scale then holds at every distance.
    const bool show = cam && cam->orthographic && !Engine::DrawsNothing() && m_trackMesh;
    // The renderers are touched only when the state changes, not each frame.
    if (show != m_showing) {
        m_showing = show;
        for (MeshRenderer* r : {m_track.Get(), m_car.Get()})
            if (r)
                r->SetEnabled(show);
    }
    if (!show)
        return;
    // World units a pixel of a 720-pixel screen covers: the camera sees 2 × size vertically.
    const float scale = 2 * cam->orthographicSize / 720.0f;
    // One unit behind the near plane of a camera that looks toward -x: at x 50 with a near plane
    // of 0.3 this is 48.7. The layers come at most 0.05 closer, so they are not clipped.
    const float x = cam->transform()->position().x - (cam->nearClipPlane + 1.0f);
    // A star taken since the last build changes this count, which makes the mesh be built again
    // without it.
    int stars = 0;
    if (GameObject* road = groundManager ? groundManager->firstRoad.Get() : nullptr)
        for (const StarCon* star : road->GetComponentsInChildren<StarCon>())
            stars += star->isDestroy ? 0 : 1;
    // The camera eases out to its size: rebuild while it moves, then never again.
    if (std::fabs(scale - m_builtScale) > 0.002f * scale || std::fabs(x - m_builtX) > 0.01f ||
        stars != m_builtStars)
        Rebuild(x, scale);
    if (MeshRenderer* pin = m_car.Get()) {
        const CarManager* cars = carManager.Get();
        const Vector3 p = cars ? cars->RolePosition() : Vector3::zero;
        Transform* t = pin->transform();
        // In front of the track's layers, the nearest of which is at 0.03.
        t->SetPosition(Vector3(x + 0.05f, p.y, p.z));
        // Set in world space, so a turn of the parent does not tilt the pin.
        t->SetRotation(Quaternion::identity);
        t->SetLocalScale(Vector3(scale, scale, scale));
    }
}
