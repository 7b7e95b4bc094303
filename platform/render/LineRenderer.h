#pragma once
// A polyline drawn as a strip of quads: facing the main camera (View), or flat in the world's
// y-z plane (FlatYZ), which is the plane a side-on race is seen in. Width and colour run from
// the start values to the end values along the line. Without a material it draws with the
// Sprite shader, so the vertex colours show and both sides are visible.

#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/render/Renderer.h"

#include <vector>

enum class LineAlignment { View = 0, FlatYZ = 1 };

class LineRenderer final : public Renderer {
public:
    LineRenderer();

    std::vector<Vector3> positions;
    bool useWorldSpace = true; // else the points are in this object's local space
    bool loop = false;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    float widthMultiplier = 1.0f;
    Color startColor = Color::white;
    Color endColor = Color::white;
    LineAlignment alignment = LineAlignment::View;

    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPositionCount(int count);
    void SetPosition(int index, const Vector3& p); // out-of-range indices are ignored
    Vector3 GetPosition(int index) const;
    void SetPositions(const std::vector<Vector3>& points) { positions = points; }

    RendererKind kind() const override { return RendererKind::Line; }
    Bounds bounds() const override;
    const std::shared_ptr<Mesh>& drawMesh() const override { return m_mesh; }
    Matrix4x4 drawMatrix() const override;
    void PrepareDraw() override;

    static void Reflect(Reflector& r);

private:
    std::shared_ptr<Mesh> m_mesh;
    // What the mesh was last built from; unchanged lines are not rebuilt.
    std::vector<Vector3> m_builtPositions;
    Vector3 m_builtEye;
    float m_builtParams[4] = {};
    Color m_builtColors[2];
    int m_builtFlags = -1;
};
