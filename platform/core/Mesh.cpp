/*
 * After callers edit the public arrays, MarkChanged refreshes the bounds and raises the version,
 * while normals are rebuilt only by an explicit RecalculateNormals, which leaves them zero when
 * IsValid rejects the indices.
 */
#include "platform/core/Mesh.h"

void Mesh::MarkChanged() {
    RecalculateBounds();
    ++m_version;
}

void Mesh::RecalculateBounds() {
    // Reading vertices[0] below needs at least one vertex.
    if (vertices.empty()) {
        m_bounds = Bounds(Vector3::zero, Vector3::zero);
        return;
    }
    Vector3 lo = vertices[0], hi = vertices[0];
    for (const Vector3& v : vertices) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    m_bounds.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3::zero);
    if (!IsValid())
        return;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const auto a = static_cast<size_t>(triangles[i]), b = static_cast<size_t>(triangles[i + 1]),
                   c = static_cast<size_t>(triangles[i + 2]);
        // The cross product is left unnormalized: its length is twice the triangle's area, so
        // perpendicular edges of 2 and 3 add a vector of length 6.
        const Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vector3& n : normals)
        n = n.normalized();
}

void Mesh::Clear() {
    vertices.clear();
    normals.clear();
    uv.clear();
    colors.clear();
    triangles.clear();
    MarkChanged();
}

bool Mesh::IsValid() const {
    if (triangles.size() % 3 != 0)
        return false;
    for (int i : triangles)
        if (i < 0 || static_cast<size_t>(i) >= vertices.size())
            return false;
    return true;
}
