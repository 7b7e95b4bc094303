// The mesh inspector's lists and the scene-view markers of the mesh inspector and the track builder.

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mesh.h"
#include "platform/core/Transform.h"
#include "platform/render/Gizmos.h"
#include "platform/render/MeshFilter.h"
#include "race/DrawCube.h"
#include "tools/TestMeshViewer.h"

#include <gtest/gtest.h>

namespace {
// Gives each test a running engine with quiet logging; the tests make their own objects, because
// the mesh or the component differs from one to the next.
class MeshViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEchoToStderr(false);
        EngineOptions o;
        o.openLogFile = false;
        engine = std::make_unique<Engine>(o);
    }
    void TearDown() override { Debug::SetEchoToStderr(true); }
    // Builds a new mesh on each call, so tests can compare a viewer's lists with a second,
    // untouched copy. The index order 0, 2, 1 differs from plain counting, which shows whether the
    // indices were really copied. Without texture coordinates uv stays empty while the rest is the
    // same.
    static std::shared_ptr<Mesh> Triangle(bool withUV) {
        auto m = std::make_shared<Mesh>();
        m->vertices = {Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
        m->normals = {Vector3(1, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 0)};
        if (withUV)
            m->uv = {Vector2(0, 0), Vector2(0, 1), Vector2(1, 0)};
        m->triangles = {0, 2, 1};
        m->MarkChanged();
        return m;
    }
    std::unique_ptr<Engine> engine;
};
} // namespace

TEST_F(MeshViewerTest, CopiesTheMeshIntoListsAndAppendsOnEveryRead) {
    GameObject* go = GameObject::Create("mesh");
    go->AddComponent<MeshFilter>()->mesh = Triangle(true);
    auto* viewer = go->AddComponent<TestMeshViewer>();
    // Adding the component reads nothing yet; the lists fill when the first frame runs Start,
    // which also looks up the mesh filter on the same object.
    EXPECT_TRUE(viewer->verticesList.empty());
    engine->RunFrames(1); // Start reads the mesh once
    EXPECT_EQ(viewer->_meshFilter.Get(), go->GetComponent<MeshFilter>());
    EXPECT_EQ(viewer->verticesList, Triangle(true)->vertices);
    EXPECT_EQ(viewer->normalsList, Triangle(true)->normals);
    EXPECT_EQ(viewer->uvList, Triangle(true)->uv);
    EXPECT_EQ(viewer->triList, (std::vector<int>{0, 2, 1}));
    viewer->ReadMeshInfo();
    // A second read adds to the lists instead of replacing them: 3 + 3 = 6 vertices. The indices
    // are repeated as they are, not shifted by 3 to refer to the second copy.
    EXPECT_EQ(viewer->verticesList.size(), 6u);
    EXPECT_EQ(viewer->triList, (std::vector<int>{0, 2, 1, 0, 2, 1}));
}

TEST_F(MeshViewerTest, AMeshWithoutTextureCoordinatesIsNotRead) {
    GameObject* go = GameObject::Create("mesh");
    go->AddComponent<MeshFilter>()->mesh = Triangle(false);
    auto* viewer = go->AddComponent<TestMeshViewer>();
    engine->RunFrames(1);
    // The mesh is refused as a whole: vertices, normals and triangles are present in it, yet none
    // of them reach the lists.
    EXPECT_TRUE(viewer->verticesList.empty() && viewer->normalsList.empty() && viewer->triList.empty());
    EXPECT_TRUE(Debug::HasLineContaining("not read"));
}

TEST_F(MeshViewerTest, MarksEveryVertexWithAGreenSphereInWorldSpace) {
    GameObject* go = GameObject::Create("mesh");
    go->AddComponent<MeshFilter>()->mesh = Triangle(true);
    go->AddComponent<TestMeshViewer>();
    go->transform()->SetPosition(Vector3(0, 10, 0));
    // No frame has run, so the markers cannot depend on the lists that Start fills. No object is
    // selected either, so they are drawn regardless of selection.
    Gizmos::Collect(nullptr);
    ASSERT_EQ(Gizmos::records().size(), 3u);
    for (const GizmoRecord& r : Gizmos::records()) {
        EXPECT_EQ(r.shape, GizmoShape::Sphere);
        EXPECT_EQ(r.color, Color(0, 1, 0, 1));
        EXPECT_FLOAT_EQ(r.radius, 0.1f);
    }
    // Vertex 1 is (0, 1, 0) locally, and the object's height of 10 lifts it to y = 11.
    EXPECT_EQ(Gizmos::records()[1].a, Vector3(0, 11, 0));
}

TEST_F(MeshViewerTest, TrackBuilderShowsItsCornersInFourColoursWhenAsked) {
    GameObject* go = GameObject::Create("piece");
    auto* cube = go->AddComponent<DrawCube>();
    go->transform()->SetPosition(Vector3(0, 0, 100));
    // The path is given in world space and starts at the object's own position, z = 100.
    ASSERT_TRUE(cube->BuildFromPoints({Vector3(0, 0, 100), Vector3(0, 0, 104), Vector3(0, 2, 108)}));
    Gizmos::Collect(nullptr);
    EXPECT_TRUE(Gizmos::records().empty());
    cube->isShowVectors = true;
    Gizmos::Collect(nullptr);
    const auto& rec = Gizmos::records();
    ASSERT_EQ(rec.size(), 12u); // four corners of three cross-sections
    const Color order[] = {Color::green, Color::red, Color::blue, Color::yellow};
    // The colours repeat in the same order for each cross-section, so i % 4 picks the corner and i
    // / 4 the section.
    for (size_t i = 0; i < rec.size(); ++i)
        EXPECT_EQ(rec[i].color, order[i % 4]) << i;
    // Corners in world space: the first section's bottom left sits at the piece's world start.
    EXPECT_NEAR(rec[0].a.z, 100.0f, 1e-4f);
    EXPECT_NEAR(rec[0].a.y, -0.5f, 1e-4f);
}
