#pragma once
// Triangle mesh data on the CPU: the renderer uploads it, the physics module builds collision
// shapes from it. It lives in core so that neither of the two depends on the other.

#include "platform/core/Asset.h"
#include "platform/math/Bounds.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <cstdint>
#include <vector>

class Mesh final : public Asset {
public:
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<Vector2> uv2; // lightmap coordinates; empty when the mesh has none
    std::vector<Color> colors;
    std::vector<int> triangles; // three indices a triangle

    // Call after changing the arrays: recomputes the bounds and tells GPU copies and
    // collision shapes built from this mesh that they are stale.
    void MarkChanged();
    void RecalculateBounds();
    void RecalculateNormals(); // smooth, area weighted
    void Clear();

    const Bounds& bounds() const { return m_bounds; }
    uint64_t version() const { return m_version; }
    int vertexCount() const { return static_cast<int>(vertices.size()); }
    // Index data is well formed: a multiple of three, every index inside the vertex array.
    bool IsValid() const;

private:
    Bounds m_bounds;
    uint64_t m_version = 1;
};
