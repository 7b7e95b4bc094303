// Mesh files are content anyone can edit: a field of the wrong kind or an absurd number falls
// back to its default or a usable bound, and never stops the game.

#include "platform/core/ContentError.h"
#include "platform/core/Mesh.h"
#include "platform/core/MeshLoader.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(MeshLoader, FieldsOfTheWrongKindOrSizeStillBuildADrawableMesh) {
    for (
        const char* part : {
            R"({"cylinder": {"radius": 0.5}, "axis": 5})",
            R"({"cylinder": {"radius": "big", "segments": [8]}})",
            R"({"cylinder": {"radius": 1e300, "length": -1e300, "segments": 1e300}})",
            R"({"star": {"points": 1e300, "outer": "far"}, "axis": {}})",
            R"({"ridge": {"seed": "x", "segments": -1e300, "length": 1e300}})",
            R"({"box": [1e300, 1, -1e300], "center": [1e300, 0, 0]})",
            R"({"polygon": [[0, 0], [1e300, 3], [2, -1e300]]})",
            R"({"grid": {"size": [1e300, -1e300], "cells": [2, 1], "heights": [1e300, 0, 0, 0, 0, -1e300]}})",
            R"({"prism": {"profile": [[0, 0], [1e300, 0], [0, 1e300]], "width": -1e300, "bevel": 1e300}})",
            R"({"prism": {"profile": [[0, 0], [1, 0], [0, 1]], "width": "wide", "bevel": [1]}})",
            R"({"sphere": {"radius": 1e300, "segments": 1e300, "rings": -1e300}})",
            R"({"sphere": {"radius": [1, "a", 2], "segments": "many"}})",
        }) {
        const std::string text = std::string(R"({"parts": [)") + part + "]}";
        std::shared_ptr<Mesh> mesh;
        ContentError::Reset();
        ASSERT_NO_THROW(mesh = MeshLoader::FromJson(text, "Meshes/Odd.mesh.json")) << part;
        ASSERT_TRUE(mesh) << part;
        EXPECT_FALSE(mesh->triangles.empty()) << part;
        EXPECT_TRUE(mesh->IsValid()) << part;
        for (const Vector3& v : mesh->vertices)
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << part;
        // Built, but not in silence: the odd numbers of the part are one line each kind.
        EXPECT_FALSE(ContentError::reported().empty()) << part;
        for (const std::string& line : ContentError::reported())
            EXPECT_NE(line.find("Meshes/Odd.mesh.json: parts[0]"), std::string::npos) << line;
    }
}

// A few bytes of text can ask for a huge mesh (a 512 x 512 grid is 45 bytes): past a million
// vertices the rest of the parts are left out, with one line.
TEST(MeshLoader, AMeshStopsGrowingAtAMillionVertices) {
    std::string text = R"({"parts": [)";
    for (int i = 0; i < 40; ++i)
        text += std::string(i ? "," : "") + R"({"grid": {"size": [1, 1], "cells": [512, 512]}})";
    text += "]}";
    ContentError::Reset();
    const auto mesh = MeshLoader::FromJson(text, "Meshes/Huge.mesh.json");
    ASSERT_TRUE(mesh);
    EXPECT_LE(mesh->vertices.size(), (size_t{1} << 20) + 513u * 513u);
    ASSERT_EQ(ContentError::reported().size(), 1u);
    EXPECT_NE(ContentError::reported()[0].find("vertices in a mesh"), std::string::npos);
}

// Height fields: where the points land, which way the faces look, their colours, and bad grids
// reported instead of built.
TEST(MeshLoader, AGridPutsItsHeightsOverXAndZAndFacesUp) {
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

TEST(MeshLoader, ABadGridIsReportedAndBuildsNothing) {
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

namespace {
// Every triangle of a convex solid faces away from a point inside it, and none is degenerate.
void ExpectClosedOutward(const Mesh& mesh, const Vector3& inside) {
    ASSERT_FALSE(mesh.triangles.empty());
    for (size_t i = 0; i < mesh.triangles.size(); i += 3) {
        const Vector3& a = mesh.vertices[static_cast<size_t>(mesh.triangles[i])];
        const Vector3& b = mesh.vertices[static_cast<size_t>(mesh.triangles[i + 1])];
        const Vector3& c = mesh.vertices[static_cast<size_t>(mesh.triangles[i + 2])];
        const Vector3 n = Vector3::Cross(b - a, c - a);
        EXPECT_GT(n.magnitude(), 1e-7f) << "triangle " << i / 3 << " is degenerate";
        // Clockwise seen from outside in this left-handed world: the cross product points out.
        EXPECT_GT(Vector3::Dot(n, (a + b + c) / 3.0f - inside), 0) << "triangle " << i / 3 << " faces in";
        EXPECT_GT(
            Vector3::Dot(mesh.normals[static_cast<size_t>(mesh.triangles[i])], (a + b + c) / 3.0f - inside),
            0)
            << "normal of triangle " << i / 3;
    }
}
} // namespace

// Car bodies: a side profile extruded across the car with its side edges chamfered, so a flat
// shaded body catches a highlight along every edge.
TEST(MeshLoader, APrismExtrudesItsProfileAcrossXWithChamferedSides) {
    ContentError::Reset();
    // A wedge: flat floor, sloping bonnet, given clockwise (either way round is accepted).
    const auto mesh = MeshLoader::FromJson(
        R"({"parts": [{"prism": {"profile": [[-1, 0], [-1, 0.5], [0.6, 0.5], [1, 0.2], [1, 0]], "width": 1.6,
                                 "bevel": 0.05}, "center": [0, 1, 2], "color": "#ff0000"}]})",
        "wedge.mesh.json");
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(ContentError::reported().empty());
    // 5 sides round the profile, 10 chamfers, 2 faces of 3 triangles.
    EXPECT_EQ(mesh->triangles.size(), 3u * (2 * 5 + 2 * 2 * 5 + 2 * 3));
    float xMax = 0, zAtSide = 10;
    for (const Vector3& v : mesh->vertices) {
        EXPECT_LE(std::fabs(v.x), 0.8f + 1e-5f);
        EXPECT_GE(v.y, 1 - 1e-5f);
        EXPECT_LE(v.y, 1.5f + 1e-5f);
        EXPECT_GE(v.z, 1 - 1e-5f);
        EXPECT_LE(v.z, 3 + 1e-5f);
        xMax = std::max(xMax, v.x);
        if (v.x > 0.8f - 1e-5f)
            zAtSide = std::min(zAtSide, v.z);
    }
    EXPECT_NEAR(xMax, 0.8f, 1e-5f);
    EXPECT_NEAR(zAtSide, 1.05f, 1e-4f) << "the side face is the profile inset by the bevel";
    ExpectClosedOutward(*mesh, Vector3(0, 1.2f, 2));
}

TEST(MeshLoader, ABevelTooBigForItsProfileIsCutBackAndABadProfileIsReported) {
    ContentError::Reset();
    const auto thin = MeshLoader::FromJson(
        R"({"parts": [{"prism": {"profile": [[0, 0], [0.1, 0], [0.1, 0.05], [0, 0.05]], "width": 2, "bevel": 0.5}}]})",
        "thin.mesh.json");
    ASSERT_NE(thin, nullptr);
    EXPECT_TRUE(ContentError::reported().empty());
    ExpectClosedOutward(*thin, Vector3(0, 0.025f, 0.05f));
    for (const char* part : {
             R"({"prism": {"profile": [[0, 0], [2, 0], [1, 0.2], [2, 1], [0, 1]]}})", // not convex
             R"({"prism": {"profile": [[0, 0], [1, 0], [2, 0]]}})",                   // no area
             R"({"prism": {"profile": [[0, 0], [1, 0]]}})",
             R"({"prism": {"profile": [[0, 0], [1, 0], [1]]}})",
             R"({"prism": [1, 2]})",
         }) {
        SCOPED_TRACE(part);
        ContentError::Reset();
        const auto mesh = MeshLoader::FromJson(std::string(R"({"parts": [)") + part + "]}", "bad.mesh.json");
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(mesh->vertices.empty());
        ASSERT_EQ(ContentError::reported().size(), 1u);
        EXPECT_NE(ContentError::reported()[0].find("parts[0].prism"), std::string::npos);
    }
}

TEST(MeshLoader, ASphereIsAFacetedBallOfItsRadii) {
    const auto mesh = MeshLoader::FromJson(
        R"({"parts": [{"sphere": {"radius": [0.2, 0.3, 0.2], "segments": 8, "rings": 5}, "center": [1, 1, 1]}]})",
        "helmet.mesh.json");
    ASSERT_NE(mesh, nullptr);
    // Two fans at the poles and two triangles for every other facet.
    EXPECT_EQ(mesh->triangles.size(), 3u * (8 * 2 + 8 * 3 * 2));
    for (const Vector3& v : mesh->vertices) {
        const Vector3 d = v - Vector3(1, 1, 1);
        EXPECT_NEAR(d.x * d.x / 0.04f + d.y * d.y / 0.09f + d.z * d.z / 0.04f, 1.0f, 1e-4f);
    }
    ExpectClosedOutward(*mesh, Vector3(1, 1, 1));
}
