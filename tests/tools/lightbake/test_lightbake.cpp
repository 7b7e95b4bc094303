// The light baker: lightmap pieces that never overlap, shadow and occlusion that darken the
// texels they should, the tool's files, and a baked mesh drawn with its lightmap.

#include "platform/core/ContentError.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mesh.h"
#include "platform/core/MeshLoader.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageFile.h"
#include "platform/render/Light.h"
#include "platform/render/LightmapSettings.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/Texture2D.h"
#include "platform/render/gl/GLDevice.h"
#include "platform/render/gl/RenderModule.h"
#include "tests/OffscreenRenderer.h"
#include "tools/lightbake/LightBaker.h"
#include "tools/lightbake/LightmapUnwrap.h"
#include "tools/lightbake/PropBake.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {
// A floor with a wall along its -x edge: the sun shining down along +x at 45 degrees puts the
// floor next to the wall in the wall's shadow, and the wall hides half the sky from it.
const char* kCorner = R"({"parts": [
    {"box": [3, 0.2, 3], "center": [0, -0.1, 0], "color": "#ffffff"},
    {"box": [0.3, 1.5, 3], "center": [-1.35, 0.75, 0], "color": "#ffffff"}]})";

// Loads the corner and gives it lightmap coordinates for a 64 texel atlas, the same size
// CornerLight bakes at. A failed unwrap is recorded as a test failure, but the mesh is still
// returned.
std::shared_ptr<Mesh> Corner() {
    auto mesh = MeshLoader::FromJson(kCorner, "corner");
    std::string error;
    EXPECT_TRUE(LightmapUnwrap::Unwrap(*mesh, 64, 1.5f, error)) << error;
    return mesh;
}

// Sun and sky can be baked apart: a light that is not wanted is made black, while the direction
// and the other settings stay the same.
LightBakeSettings CornerLight(bool sun, bool sky) {
    LightBakeSettings s;
    s.size = 64;
    s.sunDirection = Vector3(1, -1, 0).normalized();
    s.sunColor = sun ? Color(1, 1, 1) : Color(0, 0, 0);
    s.skyColor = sky ? Color(0.5f, 0.5f, 0.5f) : Color(0, 0, 0);
    s.ground = false;
    return s;
}

// The lightmap's value (0..255, red) where the floor's top face passes over (x, z).
int FloorTexel(const Mesh& mesh, const ImageRGBA& map, float x, float z) {
    // Finds the floor triangle that covers the point when seen from above, blends its lightmap
    // coordinates with the barycentric weights and reads that texel.
    for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
        const size_t a = static_cast<size_t>(mesh.triangles[i]),
                     b = static_cast<size_t>(mesh.triangles[i + 1]),
                     c = static_cast<size_t>(mesh.triangles[i + 2]);
        const Vector3 &pa = mesh.vertices[a], &pb = mesh.vertices[b], &pc = mesh.vertices[c];
        // Keeps the triangles lying in the plane y = 0, where the floor's top is: the box is 0.2
        // high with its centre at -0.1. The wall's underside is at y = 0 as well, from x = -1.5 to
        // -1.2, so callers have to sample beyond x = -1.2.
        if (std::fabs(pa.y) > 1e-4f || std::fabs(pb.y) > 1e-4f || std::fabs(pc.y) > 1e-4f)
            continue;
        // This is twice the triangle's signed area in x-z. Dividing by it cancels the sign, so the
        // weights come out positive inside for either winding.
        const float den = (pb.z - pc.z) * (pa.x - pc.x) + (pc.x - pb.x) * (pa.z - pc.z);
        const float u = ((pb.z - pc.z) * (x - pc.x) + (pc.x - pb.x) * (z - pc.z)) / den;
        const float v = ((pc.z - pa.z) * (x - pc.x) + (pa.x - pc.x) * (z - pc.z)) / den;
        const float w = 1 - u - v;
        if (u < 0 || v < 0 || w < 0)
            continue;
        const Vector2 t = mesh.uv2[a] * u + mesh.uv2[b] * v + mesh.uv2[c] * w;
        const int tx = static_cast<int>(t.x * static_cast<float>(map.width));
        const int ty = static_cast<int>(t.y * static_cast<float>(map.height));
        // Pixels are packed with red in the top byte, then green, blue and alpha.
        return static_cast<int>(map.At(tx, ty) >> 24);
    }
    // Reaching this point means no floor triangle covers the point. The failure is recorded here,
    // and -1 is no possible texel value.
    ADD_FAILURE() << "no floor at " << x << ", " << z;
    return -1;
}
} // namespace

TEST(LightmapUnwrap, EveryTriangleGetsItsOwnTexelsInsideTheAtlas) {
    // Tried on boxes and on a cone, a cylinder whose top radius is 0, so both flat rectangular
    // faces and narrow slanted triangles are packed.
    for (const char* text :
         {kCorner, R"({"parts": [{"cylinder": {"radius": 1, "radiusTop": 0, "segments": 9}}]})"}) {
        auto mesh = MeshLoader::FromJson(text, "mesh");
        constexpr int size = 64;
        std::string error;
        ASSERT_TRUE(LightmapUnwrap::Unwrap(*mesh, size, 1.5f, error)) << error;
        ASSERT_EQ(mesh->uv2.size(), mesh->vertices.size());
        // Rasterise every piece, grown by one texel: no texel belongs to two of them.
        std::vector<int> owner(size * size, -1);
        for (size_t i = 0; i + 2 < mesh->triangles.size(); i += 3) {
            // Scaling by the atlas size turns the 0..1 coordinates into texels, the unit of all
            // the distances below.
            const Vector2 a = mesh->uv2[static_cast<size_t>(mesh->triangles[i])] * size,
                          b = mesh->uv2[static_cast<size_t>(mesh->triangles[i + 1])] * size,
                          c = mesh->uv2[static_cast<size_t>(mesh->triangles[i + 2])] * size;
            for (const Vector2& p : {a, b, c}) {
                // Each corner stays at least one texel away from the atlas border.
                EXPECT_GE(std::min(p.x, p.y), 1.0f);
                EXPECT_LE(std::max(p.x, p.y), size - 1.0f);
            }
            // The sign tells which way the piece is wound in the atlas. It is multiplied into the
            // edge distances so that inside is positive for mirrored pieces too.
            const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const Vector2 p(x + 0.5f, y + 0.5f);
                    // Signed distances to the three edges, in texels.
                    const auto edge = [&](const Vector2& e0, const Vector2& e1) {
                        const Vector2 d = e1 - e0;
                        return ((d.x) * (p.y - e0.y) - (d.y) * (p.x - e0.x)) / std::hypot(d.x, d.y) *
                               (area > 0 ? 1.0f : -1.0f);
                    };
                    // A texel counts as the piece's own when its centre is inside or no more than
                    // half a texel outside each edge. Two pieces that both claim it are therefore
                    // too close together, even if the triangles themselves do not touch.
                    if (edge(a, b) < -0.5f || edge(b, c) < -0.5f || edge(c, a) < -0.5f)
                        continue;
                    int& o = owner[static_cast<size_t>(y * size + x)];
                    EXPECT_EQ(o, -1) << "texel " << x << ", " << y << " in triangles " << o << " and "
                                     << i / 3;
                    o = static_cast<int>(i / 3);
                }
        }
    }
    // A vertex shared by two triangles cannot lie in two pieces.
    Mesh shared;
    // A square made of two triangles that both use vertices 1 and 2. A vertex holds a single uv2
    // value, so separate pieces would need those vertices duplicated, and the unwrap must refuse.
    shared.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    shared.triangles = {0, 1, 2, 1, 3, 2};
    std::string error;
    EXPECT_FALSE(LightmapUnwrap::Unwrap(shared, 64, 1.5f, error));
    EXPECT_NE(error.find("share"), std::string::npos) << error;
}

TEST(LightBaker, ShadowAndOcclusionDarkenTheFloorByTheWall) {
    const auto mesh = Corner();
    struct Case {
        const char* what;
        bool sun, sky;
    };
    // Each light is baked alone, so a working sun shadow cannot hide missing sky occlusion, or the
    // other way round.
    for (const Case& c : {Case{"sun shadow", true, false}, Case{"sky occlusion", false, true}}) {
        ImageRGBA map;
        LightBaker::Bake(*mesh, CornerLight(c.sun, c.sky), map);
        ASSERT_EQ(map.width, 64);
        // The wall is 1.5 high with its inner face at x = -1.2, so under a 45 degree sun its
        // shadow reaches x = 0.3. The sample at -0.9 is well inside it and the one at 1.2 well
        // outside.
        const int nearWall = FloorTexel(*mesh, map, -0.9f, 0.3f);
        const int open = FloorTexel(*mesh, map, 1.2f, 0.3f);
        EXPECT_LT(nearWall, open * 3 / 4)
            << c.what << ": by the wall " << nearWall << ", in the open " << open;
    }
    // In the open, under the sun alone: cos 45 degrees, stored halved.
    ImageRGBA map;
    LightBaker::Bake(*mesh, CornerLight(true, false), map);
    // 0.7071 * 0.5 * 255 is about 90.2, so the texel should read 90, give or take 3 steps.
    EXPECT_NEAR(FloorTexel(*mesh, map, 1.2f, 0.3f), std::lround(0.7071 * 0.5 * 255), 3);
}

TEST(PropBake, WritesTheBakedMeshItsLightmapAndATemplateThatPointsAtThem) {
    // The process id keeps test processes running at the same time out of each other's folders,
    // and anything left under that name is removed first.
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("lightbake-tool-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "Meshes");
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the bake reads it.
    std::ofstream(dir / "Meshes/Corner.mesh.json") << kCorner;
    std::ofstream(dir / "list.json") << R"({"themes": {"day": {"sun": "#ffffff", "sky": "#808080"}},
        "props": [{"name": "Corner", "mesh": "Meshes/Corner", "theme": "day", "size": 32}]})";
    std::ostringstream log;
    std::string error;
    ASSERT_TRUE(PropBake::Run((dir / "list.json").string(), dir.string(), log, error)) << error;

    std::ifstream meshFile(dir / "Meshes/Props/Baked/Corner.mesh.json");
    std::stringstream text;
    text << meshFile.rdbuf();
    // The result is read back with the same loader that reads source meshes, which shows that the
    // written file is valid input with one uv2 entry per vertex.
    const auto baked = MeshLoader::FromJson(text.str(), "baked");
    ASSERT_TRUE(baked);
    EXPECT_EQ(baked->uv2.size(), baked->vertices.size());
    ImageRGBA map;
    ASSERT_TRUE(ImageFile::ReadPNG((dir / "Lightmaps/Corner.png").string(), map, &error)) << error;
    EXPECT_EQ(map.width, 32);
    const nlohmann::json tmpl = nlohmann::json::parse(std::ifstream(dir / "Props/Corner.json"));
    // Components are looked up by position: the mesh is in entry 0 and the lightmap data in entry
    // 2. Both refer to files by their path under the asset root, without an extension.
    const nlohmann::json& data = tmpl["components"][2];
    EXPECT_EQ(data["type"], "PrefabLightmapData");
    EXPECT_EQ(data["m_LightmapsColor"][0], "Lightmaps/Corner");
    EXPECT_EQ(tmpl["components"][0]["mesh"], "Meshes/Props/Baked/Corner");

    // A uv2 list that does not match the mesh is a content error, and the mesh draws unbaked.
    ContentError::Reset();
    nlohmann::json broken = nlohmann::json::parse(text.str());
    // Removing the first element leaves the list too short for the vertices. The loader must then
    // drop the whole list, not keep the part that remains.
    broken["uv2"].erase(0);
    const auto bad = MeshLoader::FromJson(broken.dump(), "broken");
    ASSERT_TRUE(bad);
    EXPECT_TRUE(bad->uv2.empty());
    EXPECT_EQ(ContentError::reported().size(), 1u);
    // A list naming a theme it does not define is refused with the reason.
    std::ofstream(dir / "bad.json")
        << R"({"themes": {}, "props": [{"name": "C", "mesh": "Meshes/Corner", "theme": "x"}]})";
    EXPECT_FALSE(PropBake::Run((dir / "bad.json").string(), dir.string(), log, error));
    EXPECT_NE(error.find("theme"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

// The baked props are committed: baking the committed sources again with today's baker and bake
// list gives the same meshes and templates and the same maps (to a step of rounding), so a
// change to the baker, the list or a prop's source that was not baked again shows here.
TEST(PropBake, TheCommittedBakesAreWhatTheBakeListMakesToday) {
    namespace fs = std::filesystem;
    const fs::path assets = GHOSTRIDGE_SOURCE_ASSETS;
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("lightbake-committed-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Meshes/Props");
    // Only the files directly in the folder are copied. The Baked subfolder is left out, so the
    // meshes compared later can only come from this run.
    for (const fs::directory_entry& e : fs::directory_iterator(assets / "Meshes/Props"))
        if (e.is_regular_file())
            fs::copy_file(e.path(), dir / "Meshes/Props" / e.path().filename());
    std::ostringstream log;
    std::string error;
    // The bake list comes from the source tree but the output goes to the temporary folder, so the
    // committed files are read and never overwritten.
    ASSERT_TRUE(PropBake::Run((assets.parent_path() / "tools/lightbake/BakeList.json").string(), dir.string(),
                              log, error))
        << error;

    // With exceptions turned off, malformed text gives a discarded value instead of ending the
    // test with a throw.
    auto json = [](const fs::path& f) { return nlohmann::json::parse(std::ifstream(f), nullptr, false); };
    int compared = 0;
    for (const char* folder : {"Meshes/Props/Baked", "Props", "Lightmaps"})
        for (const fs::directory_entry& e : fs::directory_iterator(dir / folder)) {
            const fs::path committed = assets / folder / e.path().filename();
            SCOPED_TRACE(committed.string());
            ASSERT_TRUE(fs::exists(committed)) << "baked but not committed";
            ++compared;
            if (e.path().extension() == ".json") {
                EXPECT_EQ(json(e.path()), json(committed));
                continue;
            }
            ImageRGBA now, then;
            ASSERT_TRUE(ImageFile::ReadPNG(e.path().string(), now, &error)) << error;
            ASSERT_TRUE(ImageFile::ReadPNG(committed.string(), then, &error)) << error;
            // The sizes must agree before the pixel loop, which uses one pair of coordinates for
            // both images.
            ASSERT_EQ(now.width, then.width);
            ASSERT_EQ(now.height, then.height);
            // Holds the largest difference in a single colour channel over the whole image. The
            // shifts 8, 16 and 24 select blue, green and red; alpha in the low byte is not
            // compared.
            int worst = 0;
            for (int y = 0; y < now.height; ++y)
                for (int x = 0; x < now.width; ++x)
                    for (int shift = 8; shift < 32; shift += 8)
                        worst = std::max(worst, std::abs(static_cast<int>((now.At(x, y) >> shift) & 255) -
                                                         static_cast<int>((then.At(x, y) >> shift) & 255)));
            EXPECT_LE(worst, 2);
        }
    // If the bake wrote nothing, the loops would pass without checking anything; this makes that a
    // failure.
    EXPECT_GT(compared, 0);
    fs::remove_all(dir);
}

TEST(BakedLightPicture, TheFloorByTheWallDrawsDarkerWithItsLightmapThanWithout) {
    // Has to be set before the renderer is created, since SDL picks its video driver when it is
    // initialised.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EngineOptions o;
    o.assetsPath = ::testing::TempDir();
    Engine engine(o);
    RegisterRenderComponents();
    std::string error;
    auto module = MakeOffscreenRenderer(160, 120, error);
    if (!module)
        GTEST_SKIP() << "no OpenGL 3.3 context can be created here: " << error;
    // The raw pointer is taken before the move, which leaves module empty. The engine owns the
    // renderer from then on, and the pointer is used later to read the screen.
    RenderModule* render = module.get();
    engine.AddModule(std::move(module));

    // Looking straight down on the corner; the realtime sun is the baked one.
    GameObject* camObject = GameObject::Create("Camera");
    camObject->transform()->SetPosition({0, 6, 0});
    camObject->transform()->SetEulerAngles({90, 0, 0});
    auto* cam = camObject->AddComponent<Camera>();
    cam->orthographic = true;
    // The size is half the view's height, so the picture covers 4 units by about 5.3 at 160 by
    // 120, and the 3 unit wide corner fits inside.
    cam->orthographicSize = 2;
    cam->clearFlags = CameraClearFlags::SolidColor;
    // Pure blue has no red, and red is the channel sampled below, so a sample that misses the mesh
    // reads 0 and cannot pass for lit floor.
    cam->backgroundColor = Color(0, 0, 1);
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(Quaternion::LookRotation(Vector3(1, -1, 0).normalized()));
    sun->AddComponent<Light>();

    const auto mesh = Corner();
    ImageRGBA baked;
    LightBaker::Bake(*mesh, CornerLight(true, true), baked);
    // The baked map sits in the right half of a shared atlas, the left half plain light: only
    // the renderer's scale-offset finds it.
    auto map = std::make_shared<Texture2D>(baked.width * 2, baked.height);
    for (int y = 0; y < baked.height; ++y)
        for (int x = 0; x < baked.width; ++x) {
            // The packed bytes are split and divided by 255 to get the 0..1 colours that SetPixel
            // takes.
            const uint32_t p = baked.At(x, y);
            map->SetPixel(x, y, Color(0.5f, 0.5f, 0.5f, 1));
            map->SetPixel(baked.width + x, y,
                          Color(static_cast<float>(p >> 24) / 255, static_cast<float>((p >> 16) & 255) / 255,
                                static_cast<float>((p >> 8) & 255) / 255, 1));
        }
    // Pixel writes take effect for drawing once they are applied, so this comes after the loop.
    map->Apply();
    LightmapSettings::SetLightmaps({{map, nullptr}});

    GameObject* corner = GameObject::Create("Corner");
    corner->AddComponent<MeshFilter>()->mesh = mesh;
    auto* renderer = corner->AddComponent<MeshRenderer>();
    auto material = std::make_shared<Material>("Lit");
    material->color = Color(0.8f, 0.8f, 0.8f);
    renderer->SetMaterial(material);

    // Draws a frame before reading, so each call shows the renderer's current lightmap settings.
    // The world point on the floor is projected to find its pixel, at the same z = 0.3 that the
    // bake test samples.
    const auto brightness = [&](float x) {
        engine.RunFrames(1);
        ImageRGBA img;
        EXPECT_TRUE(render->ReadScreen(img));
        const Vector3 s = cam->WorldToScreenPoint(Vector3(x, 0, 0.3f));
        return static_cast<int>(img.At(static_cast<int>(s.x), static_cast<int>(s.y)) >> 24);
    };
    renderer->lightmapIndex = 0;
    // The first two numbers scale and the last two shift: u = 0 maps to 0.5 and u = 1 to 1,
    // exactly the right half, while v is unchanged.
    renderer->lightmapScaleOffset = Vector4(0.5f, 1, 0.5f, 0);
    const int bakedNear = brightness(-0.9f), bakedOpen = brightness(1.2f);
    renderer->lightmapIndex = -1; // the lightmap removed: realtime light, no shadow
    const int liveNear = brightness(-0.9f), liveOpen = brightness(1.2f);
    // A gap of more than 25 steps out of 255 is required, so small rounding differences cannot
    // pass for a shadow.
    EXPECT_LT(bakedNear + 25, bakedOpen) << "the wall's shadow is in the picture";
    EXPECT_LT(bakedNear + 25, liveNear) << "the lightmap darkens the shadowed floor";
    // A directional light meets the flat floor at the same angle everywhere, so without a shadow
    // both places are equally bright.
    EXPECT_NEAR(liveNear, liveOpen, 2) << "realtime light knows no shadow";
    // An index past the scene's list draws with the realtime light too.
    renderer->lightmapIndex = 5;
    EXPECT_NEAR(brightness(-0.9f), liveNear, 2);
}
