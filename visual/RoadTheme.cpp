#include "visual/RoadTheme.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mesh.h"
#include "platform/core/Reflector.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

void RoadTheme::Reflect(Reflector& r) {
    r.Field("surfaceColor", &RoadTheme::surfaceColor);
    r.Field("edgeColor", &RoadTheme::edgeColor);
    r.Field("sideTopColor", &RoadTheme::sideTopColor);
    r.Field("sideBottomColor", &RoadTheme::sideBottomColor);
    r.Field("edgeWidth", &RoadTheme::edgeWidth);
    r.Field("material", &RoadTheme::material);
}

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
