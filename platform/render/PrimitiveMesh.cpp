/*
 * Builds a cube and a quad out of square faces, each appended as four vertices and two triangles.
 * Faces share no vertices, so every corner can carry its own face's normal and UV.
 */
#include "platform/render/PrimitiveMesh.h"

namespace {
// One face: the corners centre ± u ± v, wound so that it faces along normal.
void AddFace(Mesh& m, const Vector3& centre, const Vector3& u, const Vector3& v, const Vector3& normal) {
    // Taken before the corners are added: the cube's third face starts at 8 and its triangles use
    // 8 to 11.
    const int base = m.vertexCount();
    const Vector3 corners[4] = {centre - u - v, centre - u + v, centre + u + v, centre + u - v};
    const Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        m.vertices.push_back(corners[i]);
        m.normals.push_back(normal);
        m.uv.push_back(uvs[i]);
    }
    // The engine's front face is the one Cross(b - a, c - a) points out of.
    const bool forward =
        Vector3::Dot(Vector3::Cross(corners[1] - corners[0], corners[2] - corners[0]), normal) > 0;
    // For the quad, the edges (0, 1, 0) and (1, 1, 0) cross to (0, 0, -1), which agrees with its
    // normal, so this order is used. The cube's +z face has the same edges and takes the flipped
    // one.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    const int flipped[6] = {0, 2, 1, 0, 3, 2};
    for (int i = 0; i < 6; ++i)
        m.triangles.push_back(base + (forward ? order[i] : flipped[i]));
}
} // namespace

std::shared_ptr<Mesh> PrimitiveMesh::Cube() {
    auto m = std::make_shared<Mesh>();
    const float h = 0.5f;
    AddFace(*m, {0, 0, -h}, {h, 0, 0}, {0, h, 0}, Vector3::back);
    AddFace(*m, {0, 0, h}, {h, 0, 0}, {0, h, 0}, Vector3::forward);
    AddFace(*m, {-h, 0, 0}, {0, 0, h}, {0, h, 0}, Vector3::left);
    AddFace(*m, {h, 0, 0}, {0, 0, h}, {0, h, 0}, Vector3::right);
    AddFace(*m, {0, h, 0}, {h, 0, 0}, {0, 0, h}, Vector3::up);
    AddFace(*m, {0, -h, 0}, {h, 0, 0}, {0, 0, h}, Vector3::down);
    m->MarkChanged();
    return m;
}

std::shared_ptr<Mesh> PrimitiveMesh::Quad() {
    auto m = std::make_shared<Mesh>();
    AddFace(*m, Vector3::zero, {0.5f, 0, 0}, {0, 0.5f, 0}, Vector3::back);
    m->MarkChanged();
    return m;
}
