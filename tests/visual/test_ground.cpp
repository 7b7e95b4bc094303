// The ground under a road piece, built from a real sloped box strip: its side covers everything
// from the road's foot down to the floor with no gap and no face turned away, and a wall closes
// each end of the piece.

#include "VisualFixture.h"

#include "platform/core/Mesh.h"
#include "race/DrawCube.h"
#include "visual/RoadTheme.h"

#include <cmath>
#include <vector>

namespace {
class GroundTest : public VisualTest {};
} // namespace

TEST_F(GroundTest, TheSideReachesTheFloorEverywhereAndWallsCloseBothEnds) {
    // A hill: flat, up at 25 degrees, over the top and down, as the levels' pieces run.
    std::vector<Vector3> points;
    for (int i = 0; i <= 30; ++i) {
        const float z = 2.0f * static_cast<float>(i);
        points.emplace_back(0, 4.0f * std::sin(z * 0.09f) + 0.02f * z * z * 0.05f, z);
    }
    GameObject* go = GameObject::Create("Road");
    auto* cube = go->AddComponent<DrawCube>();
    cube->cubeX = 1.6f;
    cube->cubeY = 0.5f;
    ASSERT_TRUE(cube->BuildFromPoints(points));
    const Mesh& road = *cube->mesh();
    RoadTheme theme;
    theme.fillColors = {Color(0.5f, 0.3f, 0.2f, 1), Color(0.4f, 0.25f, 0.15f, 1)};
    theme.bandDepth = 1.6f;
    theme.fillDepth = 2.6f;
    float lowest = 1e9f;
    for (const Vector3& v : road.vertices)
        lowest = std::min(lowest, v.y);
    const float floorY = lowest - theme.fillDepth;
    const std::shared_ptr<Mesh> ground = theme.BuildGround(road, -24, floorY);
    ASSERT_TRUE(ground && !ground->triangles.empty());

    // The side's triangles face the camera's side (+x) and are wound alike: a twisted quad would
    // leave one of its halves culled, a hole with the scenery showing through.
    struct Tri {
        Vector3 a, b, c;
    };
    std::vector<Tri> side;
    int wallsNear = 0, wallsFar = 0;
    for (size_t i = 0; i + 2 < ground->triangles.size(); i += 3) {
        const Vector3 a = ground->vertices[static_cast<size_t>(ground->triangles[i])];
        const Vector3 b = ground->vertices[static_cast<size_t>(ground->triangles[i + 1])];
        const Vector3 c = ground->vertices[static_cast<size_t>(ground->triangles[i + 2])];
        const Vector3 n = ground->normals[static_cast<size_t>(ground->triangles[i])];
        EXPECT_GE(std::min({a.y, b.y, c.y}), floorY - 1e-4f) << "below the floor";
        const Vector3 face = Vector3::Cross(b - a, c - a);
        if (face.magnitude() < 1e-6f)
            continue; // a row that became a triangle on a slope leaves a sliver of no area
        EXPECT_GT(Vector3::Dot(face, n), 0) << "triangle " << i / 3 << " is wound against its normal";
        if (n.x > 0.5f)
            side.push_back({a, b, c});
        if (n.z < -0.5f && std::min({a.y, b.y, c.y}) < floorY + 1e-3f)
            ++wallsNear;
        if (n.z > 0.5f && std::min({a.y, b.y, c.y}) < floorY + 1e-3f)
            ++wallsFar;
    }
    EXPECT_GT(wallsNear, 0) << "no wall down to the floor at the piece's start";
    EXPECT_GT(wallsFar, 0) << "no wall down to the floor at the piece's end";

    // Every point between the floor and the road's foot, along the whole piece, lies on the side.
    const auto foot = [&](float z) {
        // The road's face toward +x: its lowest edge at z.
        float y = 1e9f;
        for (size_t q = 0; q + 3 < road.vertices.size(); q += 4) {
            if (road.normals[q].x < 0.5f)
                continue;
            for (size_t i = q; i < q + 4; ++i)
                for (size_t j = q; j < q + 4; ++j) {
                    const Vector3 &p = road.vertices[i], &r = road.vertices[j];
                    if (p.z <= z && r.z >= z && r.z - p.z > 1e-4f) {
                        const float t = (z - p.z) / (r.z - p.z);
                        y = std::min(y, p.y + (r.y - p.y) * t);
                    }
                }
        }
        return y;
    };
    const auto covered = [&](float z, float y) {
        for (const Tri& t : side) {
            const auto s = [](const Vector3& p, const Vector3& q, float pz, float py) {
                return (q.z - p.z) * (py - p.y) - (q.y - p.y) * (pz - p.z);
            };
            const float d1 = s(t.a, t.b, z, y), d2 = s(t.b, t.c, z, y), d3 = s(t.c, t.a, z, y);
            if (!((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0)))
                return true;
        }
        return false;
    };
    int holes = 0, samples = 0;
    for (float z = 1.0f; z < 59.0f; z += 0.37f) {
        const float top = foot(z);
        for (float y = floorY + 0.03f; y < top - 0.3f; y += 0.11f) {
            ++samples;
            holes += covered(z, y) ? 0 : 1;
        }
    }
    ASSERT_GT(samples, 1000);
    EXPECT_EQ(holes, 0) << "of " << samples << " points under the road";
}
