// Mesh files are content anyone can edit: a field of the wrong kind or an absurd number falls
// back to its default or a usable bound, and never stops the game.

#include "platform/core/ContentError.h"
#include "platform/core/Mesh.h"
#include "platform/core/MeshLoader.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(MeshLoader, FieldsOfTheWrongKindOrSizeStillBuildADrawableMesh) {
    for (const char* part : {
             R"({"cylinder": {"radius": 0.5}, "axis": 5})",
             R"({"cylinder": {"radius": "big", "segments": [8]}})",
             R"({"cylinder": {"radius": 1e300, "length": -1e300, "segments": 1e300}})",
             R"({"star": {"points": 1e300, "outer": "far"}, "axis": {}})",
             R"({"ridge": {"seed": "x", "segments": -1e300, "length": 1e300}})",
             R"({"box": [1e300, 1, -1e300], "center": [1e300, 0, 0]})",
             R"({"polygon": [[0, 0], [1e300, 3], [2, -1e300]]})",
         }) {
        const std::string text = std::string(R"({"parts": [)") + part + "]}";
        std::shared_ptr<Mesh> mesh;
        ASSERT_NO_THROW(mesh = MeshLoader::FromJson(text, "Meshes/Odd.mesh.json")) << part;
        ASSERT_TRUE(mesh) << part;
        EXPECT_FALSE(mesh->triangles.empty()) << part;
        EXPECT_TRUE(mesh->IsValid()) << part;
        for (const Vector3& v : mesh->vertices)
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << part;
    }
}
