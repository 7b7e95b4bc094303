/*
 * Keeps one program-wide list of recorded shapes and turns it into vertices and sphere instances.
 * The Draw methods append records stamped with the current colour; Collect empties the list and
 * refills it by running the components' hooks. Tessellate only reads it, so the records stay until
 * Clear or the next Collect. The list and the colour are plain statics without a lock, so
 * recording and reading must not overlap between threads.
 */
#include "platform/render/Gizmos.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/StaticReset.h"
#include "platform/math/Mathf.h"

#include <cmath>

namespace {
std::vector<GizmoRecord> s_records;
void ResetGizmos() {
    s_records.clear();
    Gizmos::color = Color::white;
}
// The comma expression lets a registration call initialise a bool, so it runs during static
// initialisation.
[[maybe_unused]] const bool g_resetRegistered = (StaticReset::Register(&ResetGizmos), true);

// The colour is copied here, so changing Gizmos::color later leaves earlier shapes as they were.
void Record(GizmoShape shape, const Vector3& a, const Vector3& b, float radius) {
    s_records.push_back({shape, a, b, radius, Gizmos::color});
}

constexpr int kRingSegments = 24;

// The eight corners of a box, bit 0 picks +x, bit 1 +y, bit 2 +z.
Vector3 Corner(const Vector3& c, const Vector3& size, int i) {
    // `size` is the full edge length, hence the halves: corner 5 (binary 101) of a box of size 2
    // around the origin is (1, -1, 1).
    return c + Vector3((i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y,
                       (i & 4 ? 0.5f : -0.5f) * size.z);
}
} // namespace

Color Gizmos::color = Color::white;

void Gizmos::DrawLine(const Vector3& from, const Vector3& to) {
    Record(GizmoShape::Line, from, to, 0);
}
void Gizmos::DrawWireSphere(const Vector3& center, float radius) {
    Record(GizmoShape::WireSphere, center, {}, radius);
}
void Gizmos::DrawSphere(const Vector3& center, float radius) {
    Record(GizmoShape::Sphere, center, {}, radius);
}
void Gizmos::DrawWireCube(const Vector3& center, const Vector3& size) {
    Record(GizmoShape::WireCube, center, size, 0);
}
void Gizmos::DrawCube(const Vector3& center, const Vector3& size) {
    Record(GizmoShape::Cube, center, size, 0);
}

void Gizmos::Clear() {
    s_records.clear();
}
const std::vector<GizmoRecord>& Gizmos::records() {
    return s_records;
}

void Gizmos::Collect(const GameObject* selected) {
    s_records.clear();
    Engine* e = Engine::Current();
    // Without an engine the list is left empty.
    if (!e)
        return;
    // Hooks may add components (a line added on demand): gather first, then call.
    std::vector<Ref<Component>> all;
    e->ForEachComponent([&](Component* c) {
        if (c->isActiveAndEnabled() && !c->isDestroying())
            all.emplace_back(c);
    });
    // Each pass asks the Ref again, as an earlier hook may have destroyed the component.
    // Components added by a hook wait for the next Collect.
    for (const Ref<Component>& ref : all)
        if (Component* c = ref.Get()) {
            // Reset before each hook, so a colour set by one component does not leak into the
            // next.
            color = Color::white;
            c->OnDrawGizmos();
        }
    if (selected)
        for (const Ref<Component>& ref : all)
            if (Component* c = ref.Get(); c && c->gameObject() == selected) {
                color = Color::white;
                c->OnDrawGizmosSelected();
            }
    color = Color::white;
}

void Gizmos::Tessellate(std::vector<GizmoVertex>& lines, std::vector<GizmoVertex>& triangles,
                        std::vector<GizmoSphere>& spheres) {
    lines.clear();
    triangles.clear();
    spheres.clear();
    auto line = [&](const Vector3& a, const Vector3& b, const Color& c) {
        lines.push_back({a, c});
        lines.push_back({b, c});
    };
    auto quad = [&](const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                    const Color& col) {
        // Two triangles share the diagonal a-c, so the corners must be given in order around the
        // face.
        triangles.insert(triangles.end(), {{a, col}, {b, col}, {c, col}, {a, col}, {c, col}, {d, col}});
    };
    for (const GizmoRecord& r : s_records) {
        switch (r.shape) {
        case GizmoShape::Line:
            line(r.a, r.b, r.color);
            break;
        case GizmoShape::WireSphere:
            // Three great circles, one per axis plane.
            for (int axis = 0; axis < 3; ++axis)
                for (int i = 0; i < kRingSegments; ++i) {
                    auto at = [&](int k) {
                        // k runs up to 24, a full turn, so the last segment closes the ring. One
                        // sphere takes 3 × 24 segments, 144 vertices.
                        const float t = static_cast<float>(k) / kRingSegments * 2 * Mathf::PI;
                        const float u = std::cos(t) * r.radius, v = std::sin(t) * r.radius;
                        return r.a + (axis == 0   ? Vector3(0, u, v)
                                      : axis == 1 ? Vector3(u, 0, v)
                                                  : Vector3(u, v, 0));
                    };
                    line(at(i), at(i + 1), r.color);
                }
            break;
        case GizmoShape::Sphere:
            spheres.push_back({r.a, r.radius, r.color});
            break;
        case GizmoShape::WireCube:
            // Each corner links only to neighbours whose extra bit it lacks, so every edge appears
            // once: corner 0 draws to 1, 2 and 4, corner 7 to none, 12 edges in all.
            for (int i = 0; i < 8; ++i)
                for (int bit = 1; bit < 8; bit <<= 1)
                    if (!(i & bit))
                        line(Corner(r.a, r.b, i), Corner(r.a, r.b, i | bit), r.color);
            break;
        case GizmoShape::Cube: {
            // The corner orders below wind all six faces alike, with the right-hand normal
            // pointing into the box; a new order must keep that, or face culling would treat the
            // sides differently.
            auto c = [&](int i) { return Corner(r.a, r.b, i); };
            quad(c(0), c(1), c(3), c(2), r.color); // -z
            quad(c(4), c(6), c(7), c(5), r.color); // +z
            quad(c(0), c(2), c(6), c(4), r.color); // -x
            quad(c(1), c(5), c(7), c(3), r.color); // +x
            quad(c(0), c(4), c(5), c(1), r.color); // -y
            quad(c(2), c(3), c(7), c(6), r.color); // +y
            break;
        }
        }
    }
}
