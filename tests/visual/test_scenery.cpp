// Scenery beside the road: props stand along the road at its height, skip its gaps, are placed
// once, carry their baked light and no colliders.

#include "VisualFixture.h"

#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/physics/Collider.h"
#include "platform/render/LightmapSettings.h"
#include "visual/RoadsideProps.h"

#include <filesystem>
#include <set>

namespace {
// Builds roads from plain boxes, lets RoadsideProps place props beside them, and checks where they
// stand and how they are lit. Placement happens while engine frames run, so the road and the row
// settings must be in place before the first frame. A second test instantiates the prop templates
// in the assets folder without any road. Both pass their props to one helper that checks lightmaps
// and the absence of colliders.
class SceneryTest : public VisualTest {
protected:
    // A road piece like the race's: a box whose top face is the surface.
    static void Piece(Transform* ground, float z0, float z1, float top) {
        GameObject* go = GameObject::Create("Road", ground);
        // The cube is centred on its origin and one unit high, so its centre goes half a unit
        // below the surface. For z 14 to 24 at height 2 that is y 1.5, z 19, with length 10.
        go->transform()->SetPosition({0, top - 0.5f, (z0 + z1) / 2});
        go->transform()->SetLocalScale({3.2f, 1, z1 - z0});
        go->AddComponent<MeshFilter>()->mesh = PrimitiveMesh::Cube();
    }
};

// Every renderer of a prop draws with its own baked map and nothing under it collides.
void ExpectBakedAndVisualOnly(GameObject* prop, const std::string& name) {
    for (MeshRenderer* r : prop->GetComponentsInChildren<MeshRenderer>()) {
        const auto& maps = LightmapSettings::lightmaps();
        // A failed ASSERT here leaves only this helper; the calling test carries on with its next
        // prop.
        ASSERT_GE(r->lightmapIndex, 0) << name;
        ASSERT_LT(r->lightmapIndex, static_cast<int>(maps.size())) << name;
        EXPECT_TRUE(maps[static_cast<size_t>(r->lightmapIndex)].lightmapColor) << name;
        const auto& mesh = r->GetComponent<MeshFilter>()->mesh;
        ASSERT_TRUE(mesh) << name;
        // The second UV set addresses the lightmap, so each vertex needs an entry.
        EXPECT_EQ(mesh->uv2.size(), mesh->vertices.size()) << name;
    }
    EXPECT_TRUE(prop->GetComponentsInChildren<Collider>(true).empty()) << name << " must not collide";
}
} // namespace

TEST_F(SceneryTest, PropsStandAlongTheRoadAtItsHeightSkipItsGapsAndArePlacedOnce) {
    GameObject* ground = GameObject::Create("Ground");
    Piece(ground->transform(), 0, 10, 0);
    Piece(ground->transform(), 14, 24, 2); // after a jump, higher up
    auto* scenery = GameObject::Create("Scenery")->AddComponent<RoadsideProps>();
    scenery->road = Ref<Transform>(ground->transform());
    scenery->rowProps = {Resources::Load<Template>("Props/MeadowBush")};
    ASSERT_TRUE(scenery->rowProps[0]);
    // The row lists run in parallel, and entry 0 of each describes the same row. Equal minimum and
    // maximum scales rule out size variation.
    scenery->rowCounts = {1};
    scenery->rowX = {-9};
    scenery->rowSpacing = {1.5f};
    scenery->rowSink = {0.5f};
    scenery->rowScaleMin = {1};
    scenery->rowScaleMax = {1};
    engine->RunFrames(10);

    const auto props = [&] { return scenery->transform()->childCount(); };
    // Without this, an empty scenery would pass the loop below unchecked.
    ASSERT_GT(props(), 6);
    std::set<int> indices;
    for (int i = 0; i < props(); ++i) {
        GameObject* prop = scenery->transform()->GetChild(i)->gameObject();
        const Vector3 p = prop->transform()->position();
        EXPECT_FLOAT_EQ(p.x, -9);
        // z 12 is the middle of the gap, so it tells which piece a prop belongs to. With the sink
        // of 0.5, the expected heights are -0.5 and 1.5.
        const bool first = p.z < 12;
        EXPECT_FALSE(p.z > 10 - 0.8f && p.z < 14 + 0.8f) << "a prop beside the gap at z " << p.z;
        EXPECT_NEAR(p.y, (first ? 0.0f : 2.0f) - 0.5f, 1e-4f) << "at z " << p.z;
        ExpectBakedAndVisualOnly(prop, "a placed bush");
        indices.insert(prop->GetComponent<MeshRenderer>()->lightmapIndex);
    }
    EXPECT_EQ(static_cast<int>(indices.size()), props()) << "every instance re-attaches its own lightmap";
    const int placed = props();
    engine->RunFrames(30);
    EXPECT_EQ(props(), placed);
}

TEST_F(SceneryTest, EveryPropTemplateIsBakedAndVisualOnly) {
    const std::filesystem::path folder = std::filesystem::path(GHOSTRIDGE_SOURCE_ASSETS) / "Props";
    int templates = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = "Props/" + entry.path().stem().string();
        GameObject* prop = InstantiatePath(name);
        ASSERT_TRUE(prop) << name;
        ExpectBakedAndVisualOnly(prop, name);
        ++templates;
    }
    // Guards against an empty folder, where the loop would check nothing.
    EXPECT_GT(templates, 0);
}
