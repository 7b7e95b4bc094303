/*
 * Turns a line of points into a closed box-section mesh and hands it to the object's filter,
 * renderer and collider. Start gathers world-space points and passes them to BuildFromPoints,
 * which places one rectangular cross-section per kept point, joins neighbouring sections with top,
 * left, right and bottom faces, and caps both ends. FillMesh then flattens those quads into vertex
 * and index arrays. The quads are held in the object's local space, so the gizmo drawing converts
 * them back to world space.
 */
#include "race/DrawCube.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mesh.h"
#include "platform/core/Reflector.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Gizmos.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "race/TrackText.h"

#include <string>

void DrawCube::Reflect(Reflector& r) {
    r.Field("mat", &DrawCube::mat);
    r.Field("cubeX", &DrawCube::cubeX);
    r.Field("cubeY", &DrawCube::cubeY);
    r.Field("lineRenderer", &DrawCube::lineRenderer);
    r.Field("isShowVectors", &DrawCube::isShowVectors);
}

// The corners run bottom-left, top-left, top-right, bottom-right, and the face joins in
// BuildFromPoints rely on that order. cubeX and cubeY are half extents: cubeX = 2 gives a section
// 4 wide.
QuadVertex DrawCube::CreatQuad(const Vector3& wPos, const Vector3& direction) const {
    const Vector3 p = transform()->InverseTransformPoint(wPos);
    // The shortest turn from +z onto the line; a line running straight back along -z turns
    // about +y, so the strip stays upright.
    const Quaternion r = Quaternion::FromToRotation(Vector3::forward, direction);
    QuadVertex q;
    q.Vertex_0 = p + r * Vector3(-cubeX, -cubeY, 0);
    q.Vertex_1 = p + r * Vector3(-cubeX, cubeY, 0);
    q.Vertex_2 = p + r * Vector3(cubeX, cubeY, 0);
    q.Vertex_3 = p + r * Vector3(cubeX, -cubeY, 0);
    return q;
}

bool DrawCube::BuildFromPoints(const std::vector<Vector3>& worldPoints) {
    // A repeated point would give a zero-length segment and a direction of NaN: drop it.
    lenghVectors.clear();
    m_skippedDuplicates = 0;
    for (const Vector3& p : worldPoints) {
        // Each point is compared with the last one kept, not with its predecessor in the input, so
        // a run of tiny steps still yields a point once it has moved 1e-5 in total (squared,
        // 1e-10).
        if (!lenghVectors.empty() && (p - lenghVectors.back()).sqrMagnitude() < 1e-10f) {
            ++m_skippedDuplicates;
            continue;
        }
        lenghVectors.push_back(p);
    }
    if (m_skippedDuplicates > 0)
        Debug::LogDeveloper(gameObject()->name() + ": skipped " + std::to_string(m_skippedDuplicates) +
                            " repeated track point(s)");

    listQuads.clear();
    topQuads.clear();
    leftQuads.clear();
    rightQuads.clear();
    buttomQuads.clear();
    allQuads.clear();

    const size_t n = lenghVectors.size();
    if (n <= 1) {
        Debug::LogDeveloper("长度不够,至少要2个");
        m_mesh.reset();
        return false;
    }
    listQuads.reserve(n);
    // An inner section faces along the chord between its neighbours, so both adjoining segments
    // share it without a gap. For (0,0,0), (0,0,10), (10,0,10) the middle direction is (10,0,10),
    // a 45 degree turn. The section is not widened to compensate, so the strip narrows at sharp
    // bends.
    for (size_t i = 0; i < n; ++i) {
        Vector3 d;
        if (i == 0)
            d = lenghVectors[1] - lenghVectors[0];
        else if (i == n - 1)
            d = lenghVectors[n - 1] - lenghVectors[n - 2];
        else
            d = lenghVectors[i + 1] - lenghVectors[i - 1];
        // The chord of a point that doubles straight back on itself is zero: use the
        // incoming segment instead.
        if (d.sqrMagnitude() < 1e-12f)
            d = lenghVectors[i] - lenghVectors[i - 1];
        // The fallback cannot read before the first point: kept neighbours are at least 1e-5
        // apart, so an end point's difference has a squared length of about 1e-10, well above the
        // 1e-12 limit.
        d.Normalize();
        Debug::LogDeveloper(std::to_string(i) + ":" + TrackText::Vector(d));
        listQuads.push_back(CreatQuad(lenghVectors[i], d));
    }

    frontQuads = listQuads.front();
    backQuads = listQuads.back().Reversed();
    // Corner order sets which way a face looks, since FillMesh takes the normal from the first
    // three corners. Each list here is wound so that its normal points out of the box; reordering
    // one would turn that side inward.
    for (size_t j = 1; j < n; ++j) {
        const QuadVertex& a = listQuads[j - 1];
        const QuadVertex& b = listQuads[j];
        topQuads.push_back({a.Vertex_1, b.Vertex_1, b.Vertex_2, a.Vertex_2});
        leftQuads.push_back({b.Vertex_0, b.Vertex_1, a.Vertex_1, a.Vertex_0});
        rightQuads.push_back({a.Vertex_3, a.Vertex_2, b.Vertex_2, b.Vertex_3});
        buttomQuads.push_back({b.Vertex_0, a.Vertex_0, a.Vertex_3, b.Vertex_3});
    }
    // Two caps plus four sides per segment: 3 points give 2 + 4 * 2 = 10 quads, hence 40 vertices
    // and 60 indices.
    allQuads.reserve(2 + 4 * (n - 1));
    allQuads.push_back(frontQuads);
    allQuads.push_back(backQuads);
    for (const auto* list : {&topQuads, &leftQuads, &rightQuads, &buttomQuads})
        allQuads.insert(allQuads.end(), list->begin(), list->end());
    FillMesh();
    return true;
}

void DrawCube::FillMesh() {
    // An existing mesh is refilled in place, so holders of the same pointer see the rebuilt shape.
    if (!m_mesh)
        m_mesh = std::make_shared<Mesh>();
    Mesh& m = *m_mesh;
    m.Clear();
    m.vertices.reserve(allQuads.size() * 4);
    m.normals.reserve(allQuads.size() * 4);
    m.uv.reserve(allQuads.size() * 4);
    m.triangles.reserve(allQuads.size() * 6);
    for (const QuadVertex& q : allQuads) {
        // Quads share no vertices, which gives each face its own flat normal and a full 0 to 1
        // texture square, whatever the segment's length. With k = 4 the triangles are 4,5,6 and
        // 4,6,7.
        const int k = m.vertexCount();
        m.vertices.insert(m.vertices.end(), {q.Vertex_0, q.Vertex_1, q.Vertex_2, q.Vertex_3});
        m.triangles.insert(m.triangles.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
        const Vector3 normal = Vector3::Cross(q.Vertex_1 - q.Vertex_0, q.Vertex_2 - q.Vertex_0).normalized();
        m.normals.insert(m.normals.end(), {normal, normal, normal, normal});
        m.uv.insert(m.uv.end(), {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)});
    }
    m.MarkChanged();
}

void DrawCube::Awake() {
    // A track piece needs its mesh holder and renderer; add them when the piece lacks them.
    if (!GetComponent<MeshFilter>())
        gameObject()->AddComponent<MeshFilter>();
    if (!GetComponent<MeshRenderer>())
        gameObject()->AddComponent<MeshRenderer>();
}

void DrawCube::Start() {
    std::vector<Vector3> points;
    if (LineRenderer* line = lineRenderer.Get()) {
        points.reserve(line->positions.size());
        for (const Vector3& p : line->positions)
            points.push_back(line->useWorldSpace ? p : line->transform()->TransformPoint(p));
    } else {
        Debug::LogDeveloper(gameObject()->name() + ": DrawCube has no line to build from");
    }
    // Without a line the list is empty, the build fails, and the components keep what they had.
    if (!BuildFromPoints(points))
        return;
    if (auto* renderer = GetComponent<MeshRenderer>()) {
        renderer->materials.clear();
        if (mat)
            renderer->materials.push_back(mat);
    }
    if (auto* filter = GetComponent<MeshFilter>())
        filter->mesh = m_mesh;
    // Awake adds no collider, so only a piece that already has one receives the mesh for
    // collision.
    if (auto* collider = GetComponent<MeshCollider>())
        collider->sharedMesh = m_mesh;
}

void DrawCube::OnDrawGizmos() {
    if (!isShowVectors)
        return;
    // Corners 0 to 3 of every cross-section: bottom-left green, top-left red, top-right blue,
    // bottom-right yellow, so a twisted section shows at a glance.
    const Transform* t = transform();
    for (const QuadVertex& q : listQuads) {
        Gizmos::color = Color::green;
        Gizmos::DrawSphere(t->TransformPoint(q.Vertex_0), 0.1f);
        Gizmos::color = Color::red;
        Gizmos::DrawSphere(t->TransformPoint(q.Vertex_1), 0.1f);
        Gizmos::color = Color::blue;
        Gizmos::DrawSphere(t->TransformPoint(q.Vertex_2), 0.1f);
        Gizmos::color = Color::yellow;
        Gizmos::DrawSphere(t->TransformPoint(q.Vertex_3), 0.1f);
    }
}
