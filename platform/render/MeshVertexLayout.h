#pragma once
// How a mesh's vertices are laid out for the GPU: one interleaved float array per mesh, the same
// for every scene shader. Kept free of GL so headless tests can check what a draw would read.

#include "platform/math/Vector3.h"

#include <cstddef>
#include <vector>

class Mesh;

struct MeshVertexLayout {
    // Attribute locations, as the scene shaders declare them.
    static constexpr int kPosition = 0, kNormal = 1, kUV = 2, kColor = 3, kUV2 = 4;
    // Offsets in floats within one vertex, and the floats per vertex.
    static constexpr size_t kPositionOffset = 0, kNormalOffset = 3, kUVOffset = 6, kColorOffset = 8,
                            kUV2Offset = 12, kStride = 14;

    // Writes the mesh's vertices into out (kStride floats each). Missing uvs, second uvs and
    // colours read as zero, zero and white; normals come from `normals` when the mesh has none.
    static void Pack(const Mesh& mesh, const std::vector<Vector3>& normals, std::vector<float>& out);
};
