// Height-field parts of JSON meshes: where the points land, which way the faces look, their
// colours, and bad grids reported instead of built.
#include "CoreFixture.h"

#include "platform/core/ContentError.h"
#include "platform/core/Mesh.h"
#include "platform/core/MeshLoader.h"

using MeshLoaderTest = CoreTest;

TEST_F(MeshLoaderTest, AGridPutsItsHeightsOverXAndZAndFacesUp) {
    ContentError::Reset();
    const auto mesh = MeshLoader::FromJson(
        R"({"parts": [{"grid": {"size": [4, 2], "cells": [2, 1], "heights": [0, -1, 0, 0, -1, 0]},
                       "center": [1, 2, 3], "color": "#ffffff", "colorBottom": "#000000"}]})",
        "lake.mesh.json");
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(ContentError::reported().empty());
    ASSERT_EQ(mesh->vertices.size(), 6u);
    // Along x first, then z, from the corner at centre - size / 2.
    EXPECT_EQ(mesh->vertices[0], Vector3(-1, 2, 2));
    EXPECT_EQ(mesh->vertices[1], Vector3(1, 1, 2));
    EXPECT_EQ(mesh->vertices[5], Vector3(3, 2, 4));
    // The dip is the bottom colour, the rims the part's colour.
    EXPECT_EQ(mesh->colors[1], Color(0, 0, 0, 1));
    EXPECT_EQ(mesh->colors[0], Color(1, 1, 1, 1));
    ASSERT_EQ(mesh->triangles.size(), 12u);
    for (size_t i = 0; i < mesh->triangles.size(); i += 3) {
        const Vector3& a = mesh->vertices[static_cast<size_t>(mesh->triangles[i])];
        const Vector3& b = mesh->vertices[static_cast<size_t>(mesh->triangles[i + 1])];
        const Vector3& c = mesh->vertices[static_cast<size_t>(mesh->triangles[i + 2])];
        EXPECT_GT(Vector3::Cross(b - a, c - a).y, 0) << "triangle " << i / 3 << " faces down";
    }
    // Smooth normals lean down the slopes into the dip; its floor points straight up.
    EXPECT_GT(mesh->normals[0].x, 0);
    EXPECT_LT(mesh->normals[2].x, 0);
    EXPECT_NEAR(mesh->normals[1].y, 1, 1e-5);
}

TEST_F(MeshLoaderTest, ABadGridIsReportedAndBuildsNothing) {
    const char* cases[] = {
        R"({"grid": {"size": [4, 2], "cells": [2, 1], "heights": [0, 0, 0]}})",
        R"({"grid": {"size": [4, 2], "cells": [2, 1], "heights": [0, 0, 0, 0, 0, 0, 0]}})",
        R"({"grid": {"size": [4, 2], "cells": [0, 1]}})",
        R"({"grid": {"size": [4], "cells": [2, 1]}})",
        R"({"grid": {"size": [4, 2], "cells": [1, 1], "colors": ["red", "#ffffff", "#ffffff", "#ffffff"]}})",
        R"({"grid": [1, 2]})",
    };
    for (const char* part : cases) {
        SCOPED_TRACE(part);
        ContentError::Reset();
        const auto mesh = MeshLoader::FromJson(std::string(R"({"parts": [)") + part + "]}", "bad.mesh.json");
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(mesh->vertices.empty());
        ASSERT_EQ(ContentError::reported().size(), 1u);
        EXPECT_NE(ContentError::reported()[0].find("parts[0].grid"), std::string::npos)
            << ContentError::reported()[0];
    }
}

// A number where text belongs (or the other way round) used to end the program from inside the
// json reader; now that part is one report and the others are built.
TEST_F(MeshLoaderTest, AFieldOfTheWrongTypeSkipsOnlyItsPart) {
    ContentError::Reset();
    const auto mesh = MeshLoader::FromJson(R"({"parts": [{"cylinder": {"radius": 0.4}, "axis": [2, 0.6, 4]},
                                                         {"star": {"points": "five"}},
                                                         {"box": [1, 1, 1]}]})",
                                           "typed.mesh.json");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(ContentError::reported().size(), 2u);
    EXPECT_EQ(mesh->vertices.size(), 36u) << "the box is built";
}
