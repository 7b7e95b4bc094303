/*
 * Interleaves a mesh's separate arrays into one float array, filling in whatever the mesh lacks.
 */
#include "platform/render/MeshVertexLayout.h"

#include "platform/core/Mesh.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"

void MeshVertexLayout::Pack(const Mesh& mesh, const std::vector<Vector3>& normals, std::vector<float>& out) {
    const size_t n = mesh.vertices.size();
    // Own normals count only when there is exactly one per vertex; otherwise all are ignored in
    // favour of the argument. The uv and colour arrays are checked vertex by vertex, so a short
    // one still serves its first vertices.
    const bool hasNormals = mesh.normals.size() == n;
    out.resize(n * kStride);
    for (size_t i = 0; i < n; ++i) {
        // Vertex 2 starts at float 28, which puts its colour at 36.
        float* v = &out[i * kStride];
        const Vector3& p = mesh.vertices[i];
        const Vector3 nn = hasNormals ? mesh.normals[i] : (i < normals.size() ? normals[i] : Vector3::zero);
        const Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2::zero;
        const Vector2 uv2 = i < mesh.uv2.size() ? mesh.uv2[i] : Vector2::zero;
        const Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::white;
        v[kPositionOffset] = p.x, v[kPositionOffset + 1] = p.y, v[kPositionOffset + 2] = p.z;
        v[kNormalOffset] = nn.x, v[kNormalOffset + 1] = nn.y, v[kNormalOffset + 2] = nn.z;
        v[kUVOffset] = uv.x, v[kUVOffset + 1] = uv.y;
        v[kColorOffset] = c.r, v[kColorOffset + 1] = c.g, v[kColorOffset + 2] = c.b,
        v[kColorOffset + 3] = c.a;
        v[kUV2Offset] = uv2.x, v[kUV2Offset + 1] = uv2.y;
    }
}
