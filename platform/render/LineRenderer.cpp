/*
 * Builds a ribbon mesh along a list of points, two vertices a point, with width and colour blended
 * by distance travelled. PrepareDraw compares the inputs with those of the last build and returns
 * early when nothing relevant changed, so public fields can be edited freely between draws.
 * Vertices are in the space of the points, and drawMatrix() takes them to the world.
 */
#include "platform/render/LineRenderer.h"

#include "platform/core/Reflector.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

#include <algorithm>

LineRenderer::LineRenderer() : m_mesh(std::make_shared<Mesh>()) {}

// Shrinking drops points from the end, and a negative count counts as 0.
void LineRenderer::SetPositionCount(int count) {
    positions.resize(static_cast<size_t>(std::max(count, 0)));
}

void LineRenderer::SetPosition(int index, const Vector3& p) {
    if (index >= 0 && index < positionCount())
        positions[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions[static_cast<size_t>(index)] : Vector3::zero;
}

Matrix4x4 LineRenderer::drawMatrix() const {
    return useWorldSpace ? Matrix4x4::identity : transform()->localToWorldMatrix();
}

// Boxes the points in world space, then grows the box on all axes by half the larger end width,
// because the ribbon may face any way. Widths 2 and 4 with multiplier 1.5 add 3 on each side.
// Without points the box sits at the object's position.
Bounds LineRenderer::bounds() const {
    Bounds b;
    if (positions.empty()) {
        b.center = transform()->position();
        return b;
    }
    const Matrix4x4 m = drawMatrix();
    Vector3 lo = m.MultiplyPoint3x4(positions[0]), hi = lo;
    for (const Vector3& p : positions) {
        const Vector3 w = m.MultiplyPoint3x4(p);
        lo = Vector3::Min(lo, w);
        hi = Vector3::Max(hi, w);
    }
    const float half = std::max(startWidth, endWidth) * widthMultiplier * 0.5f;
    b.SetMinMax(lo - Vector3(half, half, half), hi + Vector3(half, half, half));
    return b;
}

void LineRenderer::PrepareDraw() {
    if (materials.empty())
        materials.push_back(std::make_shared<Material>(Shader::Get(BuiltinShader::Sprite)));
    // The eye is brought into the points' space, where the ribbon is built. With no main camera it
    // stays at that space's origin.
    const Matrix4x4 toLocal = drawMatrix().inverse();
    Vector3 eye = Vector3::zero;
    if (const Camera* cam = Camera::main())
        eye = toLocal.MultiplyPoint3x4(cam->transform()->position());
    // Packs loop into bit 0, alignment from bit 1 and world space into bit 3, so alignment values
    // must stay below 4 to avoid overlapping.
    const int flags = (loop ? 1 : 0) | (static_cast<int>(alignment) << 1) | (useWorldSpace ? 8 : 0);
    const float params[4] = {startWidth, endWidth, widthMultiplier, 0};
    // A flat line ignores the camera, so eye movement rebuilds only the other alignments. A new
    // field that affects the mesh must join this comparison and the copies below, or editing it
    // would leave the old ribbon in place.
    if (flags == m_builtFlags && positions == m_builtPositions &&
        std::equal(params, params + 4, m_builtParams) && startColor == m_builtColors[0] &&
        endColor == m_builtColors[1] && (alignment == LineAlignment::FlatYZ || eye == m_builtEye))
        return;
    m_builtFlags = flags;
    m_builtPositions = positions;
    std::copy(params, params + 4, m_builtParams);
    m_builtColors[0] = startColor;
    m_builtColors[1] = endColor;
    m_builtEye = eye;

    Mesh& m = *m_mesh;
    // Emptied before the point count is checked, so a line cut to fewer than two points ends with
    // an empty mesh, not its old one.
    m.vertices.clear();
    m.colors.clear();
    m.uv.clear();
    m.normals.clear();
    m.triangles.clear();
    const size_t n = positions.size();
    if (n >= 2) {
        // A loop visits its first point again at the end: 4 points give 5 cross-sections, the last
        // at t = 1 with its own width, colour and uv.
        const size_t count = loop ? n + 1 : n;
        float total = 0;
        for (size_t i = 1; i < count; ++i)
            total += Vector3::Distance(positions[i % n], positions[i - 1]);
        float along = 0;
        for (size_t i = 0; i < count; ++i) {
            const Vector3& p = positions[i % n];
            if (i > 0)
                along += Vector3::Distance(p, positions[i - 1]);
            // Tangent from the neighbours, so joints bend smoothly.
            const Vector3 prev = i > 0 ? positions[i - 1] : (loop ? positions[n - 1] : p);
            // At the seam of a loop the first and last cross-sections get the same neighbours,
            // hence the same tangent, and their directions match.
            const Vector3 next = i + 1 < count ? positions[(i + 1) % n] : (loop ? positions[1 % n] : p);
            Vector3 tangent = (next - prev).normalized();
            Vector3 side;
            if (alignment == LineAlignment::FlatYZ) {
                // Drops x and turns the tangent a quarter turn within the YZ plane: (0, 0, 1)
                // gives side (0, -1, 0).
                tangent.x = 0;
                tangent.Normalize();
                side = Vector3(0, -tangent.z, tangent.y);
            } else {
                // Perpendicular to both the line and the view direction, so the ribbon turns its
                // face to the eye.
                side = Vector3::Cross(tangent, (eye - p).normalized()).normalized();
            }
            // The fraction follows length, not index: points 0, 1 and 4 units along get 0, 0.25
            // and 1. Widths 1 to 3 then give 1.5 at the middle point. Coinciding points have no
            // length, and 0 avoids the division by zero.
            const float t = total > 0 ? along / total : 0;
            const float half = Mathf::LerpUnclamped(startWidth, endWidth, t) * widthMultiplier * 0.5f;
            const Color c = Color::LerpUnclamped(startColor, endColor, t);
            m.vertices.push_back(p - side * half);
            m.vertices.push_back(p + side * half);
            m.colors.push_back(c);
            m.colors.push_back(c);
            m.uv.emplace_back(t, 0.0f);
            m.uv.emplace_back(t, 1.0f);
            if (i > 0) {
                // Index of this point's first vertex; the pair before it starts at b - 2. For i =
                // 1 the two triangles are 0, 1, 3 and 0, 3, 2.
                const int b = static_cast<int>(i * 2);
                for (int k : {b - 2, b - 1, b + 1, b - 2, b + 1, b})
                    m.triangles.push_back(k);
            }
        }
    }
    // Reached only after a rebuild, including one that left the mesh empty.
    m.MarkChanged();
}

void LineRenderer::Reflect(Reflector& r) {
    r.Base("Renderer");
    r.Field("positions", &LineRenderer::positions);
    r.Field("useWorldSpace", &LineRenderer::useWorldSpace);
    r.Field("loop", &LineRenderer::loop);
    r.Field("startWidth", &LineRenderer::startWidth);
    r.Field("endWidth", &LineRenderer::endWidth);
    r.Field("widthMultiplier", &LineRenderer::widthMultiplier);
    r.Field("startColor", &LineRenderer::startColor);
    r.Field("endColor", &LineRenderer::endColor);
    r.Field("alignment", &LineRenderer::alignment);
}
