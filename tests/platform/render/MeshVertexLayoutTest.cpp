// What a mesh upload hands the GPU, checked without GL: the second uv set reaches its attribute.

#include "platform/render/MeshVertexLayout.h"
#include "platform/core/Mesh.h"

#include <gtest/gtest.h>

TEST(MeshVertexLayout, SecondUvSetLandsInItsOwnSlotAndIsZeroWhenMissing) {
    using L = MeshVertexLayout;
    Mesh mesh;
    mesh.vertices = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    mesh.uv = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}};
    mesh.uv2 = {{0.7f, 0.8f}, {0.25f, 0.5f}, {1, 0}};
    mesh.triangles = {0, 1, 2};
    std::vector<float> packed;
    L::Pack(mesh, {}, packed);
    ASSERT_EQ(packed.size(), 3 * L::kStride);
    for (size_t i = 0; i < 3; ++i) {
        const float* v = &packed[i * L::kStride];
        EXPECT_EQ(v[L::kUV2Offset], mesh.uv2[i].x) << i;
        EXPECT_EQ(v[L::kUV2Offset + 1], mesh.uv2[i].y) << i;
        // The first uv set stays where it was.
        EXPECT_EQ(v[L::kUVOffset], mesh.uv[i].x) << i;
        EXPECT_EQ(v[L::kPositionOffset + 2], mesh.vertices[i].z) << i;
    }

    mesh.uv2.clear();
    L::Pack(mesh, {}, packed);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(packed[i * L::kStride + L::kUV2Offset], 0.0f);
        EXPECT_EQ(packed[i * L::kStride + L::kUV2Offset + 1], 0.0f);
    }
}
