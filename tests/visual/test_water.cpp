// The water as drawn: over a bed that slopes up out of it, the depth variant foams at the
// waterline and stays clear of foam in the deep, the plain variant is one translucent surface; the
// renderer keeps a camera's depth only where the device can, the camera asks and something reads it.

#include "VisualFixture.h"

#include "platform/core/Application.h"
#include "platform/core/Mesh.h"
#include "platform/render/PostProcessLayer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"
#include "platform/render/gl/GLProgramCache.h"
#include "platform/render/gl/GLShaderSources.h"
#include "visual/WaterConfig.h"

#include <algorithm>
#include <filesystem>

namespace {
// Looking straight down from 6 m at water on y = 0 over a bed rising along +x from 2 m under it
// to 2 m above it: deep water on the left, the waterline down the middle column (x = 0), dry bed
// on the right.
class WaterPicture : public VisualTest {
protected:
    void SetUp() override {
        VisualTest::SetUp();
        std::string error;
        if (!AddRenderer(error))
            GTEST_SKIP() << "no OpenGL context: " << error;
        camera = GameObject::Create("Camera")->AddComponent<Camera>();
        camera->transform()->SetPosition(Vector3(0, 6, 0));
        camera->transform()->SetEulerAngles(Vector3(90, 0, 0));
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = Color::black;

        auto bed = std::make_shared<Mesh>();
        bed->vertices = {{-5, -2, -5}, {-5, -2, 5}, {5, 2, 5}, {5, 2, -5}};
        bed->triangles = {0, 1, 2, 0, 2, 3};
        bed->MarkChanged();
        GameObject* b = GameObject::Create("Bed");
        b->AddComponent<MeshFilter>()->mesh = bed;
        b->AddComponent<MeshRenderer>()->SetMaterial(Flat(Color(0.75f, 0.55f, 0.3f, 1)));

        auto surface = std::make_shared<Mesh>();
        surface->vertices = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
        surface->triangles = {0, 1, 2, 0, 2, 3};
        surface->MarkChanged();
        water = GameObject::Create("Water");
        water->AddComponent<MeshFilter>()->mesh = surface;
        auto material = std::make_shared<Material>("Water");
        material->color = Color(0.1f, 0.35f, 0.8f, 0.7f);
        material->SetFloat("_FoamDepth", 1.0f);
        material->SetFloat("_WaveHeight", 0.0f);
        water->AddComponent<MeshRenderer>()->SetMaterial(material);
    }

    // Mean colour of a block of columns (left to right) over the middle rows.
    Rgb Mean(const ImageRGBA& img, int x0, int x1) const {
        int r = 0, g = 0, b = 0, n = 0;
        for (int y = kHeight / 3; y < kHeight * 2 / 3; ++y)
            for (int x = x0; x < x1; ++x, ++n) {
                const Rgb p = PixelAt(img, x, y);
                r += p.r, g += p.g, b += p.b;
            }
        return {r / n, g / n, b / n};
    }
    static int Whiteness(const Rgb& p) { return std::min({p.r, p.g, p.b}); }

    // Just left of the waterline, well into the water, and dry bed on the right.
    Rgb Shore(const ImageRGBA& img) const { return Mean(img, kWidth / 2 - 6, kWidth / 2 - 2); }
    Rgb Deep(const ImageRGBA& img) const { return Mean(img, 4, 30); }
    Rgb Dry(const ImageRGBA& img) const { return Mean(img, kWidth / 2 + 20, kWidth - 10); }

    Camera* camera = nullptr;
    GameObject* water = nullptr;
};
} // namespace

TEST_F(WaterPicture, TheDepthVariantFoamsAtTheWaterlineOnlyWhereTheCameraKeepsItsDepth) {
    water->SetActive(false);
    const ImageRGBA bare = Frame();
    water->SetActive(true);

    struct Case {
        const char* name;
        bool deviceHasDepth;
        bool cameraAsks;    // WaterConfig points at the camera
        bool postProcessed; // the camera draws through the one-pass post-processing
        bool foam;
    };
    const Case cases[] = {
        {"no depth textures on the device", false, true, false, false},
        {"the camera does not ask for depth", true, false, false, false},
        {"depth", true, true, false, true},
        {"post-processed camera", true, true, true, true},
    };
    ImageRGBA plain;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderTexture::SetSupportsDepthTextures(c.deviceHasDepth);
        camera->depthTextureMode = DepthTextureNone;
        auto* config = water->AddComponent<WaterConfig>();
        if (c.cameraAsks)
            config->cam = Ref<Camera>(camera);
        auto* post = c.postProcessed ? camera->gameObject()->AddComponent<PostProcessLayer>() : nullptr;
        const ImageRGBA img = Frame();
        if (c.cameraAsks && !c.postProcessed) {
            std::filesystem::create_directories(GHOSTRIDGE_SCREENSHOTS);
            const std::string file = std::string(GHOSTRIDGE_SCREENSHOTS) + "/water-" +
                                     (c.deviceHasDepth ? "depth" : "plain") + ".png";
            std::string error;
            EXPECT_TRUE(ImageFile::WritePNG(file, img, &error)) << error;
        }
        EXPECT_EQ(Shader::IsKeywordEnabled("DEPTH_ON"), c.deviceHasDepth);
        EXPECT_EQ(render->lastFrameStats().depthTextures, c.foam ? 1 : 0);

        // The water is drawn where it lies, translucent: the bed still shows through the blue,
        // and the dry bed and nothing else is left as it was.
        const Rgb deep = Deep(img), bareDeep = Deep(bare);
        EXPECT_GT(deep.b - deep.r, bareDeep.b - bareDeep.r + 60);
        EXPECT_GT(deep.r, 15);
        if (!c.postProcessed) {
            const Rgb dry = Dry(img), bareDry = Dry(bare);
            EXPECT_NEAR(dry.r, bareDry.r, 2);
            EXPECT_NEAR(dry.b, bareDry.b, 2);
        }
        const int shore = Whiteness(Shore(img)), deepWhite = Whiteness(deep);
        if (c.foam) {
            EXPECT_GT(shore, 170) << "no foam at the waterline";
            EXPECT_LT(deepWhite, 90) << "foam in the deep";
            ASSERT_FALSE(plain.pixels.empty());
            EXPECT_GT(shore, Whiteness(Shore(plain)) + 60) << "no different from the plain variant";
        } else {
            // The plain surface: at the waterline as in the deep.
            EXPECT_LT(shore, 120);
            if (!c.postProcessed)
                plain = img;
        }
        if (post)
            DestroyImmediate(post);
        DestroyImmediate(config);
    }
    // Out of view, nothing reads the depth: no copy is made.
    water->transform()->SetPosition(Vector3(100, 0, 0));
    Frame();
    EXPECT_TRUE(Shader::IsKeywordEnabled("DEPTH_ON"));
    EXPECT_EQ(camera->depthTextureMode, DepthTextureDepth);
    EXPECT_EQ(render->lastFrameStats().depthTextures, 0);
}

// Each form of the water is built at its first draw and goes into the program cache, so a later
// start finds both on disk.
TEST_F(WaterPicture, BothVariantsAreKeptInTheProgramCache) {
    if (!GLProgramCache::Offered())
        GTEST_SKIP() << "this driver hands out no program binaries";
    ASSERT_TRUE(Application::hasPersistentDataPath());
    const GLProgramCache cache(Application::persistentDataPath() + "/Cache/Programs");
    const auto stored = [&](bool depth) {
        const GLShaderSource src = WaterShaderSource(depth);
        return std::filesystem::exists(cache.PathOf(GLProgramCache::Key(src.vertex, src.fragment)));
    };
    auto* config = water->AddComponent<WaterConfig>();
    config->cam = Ref<Camera>(camera);
    Frame();
    EXPECT_TRUE(Shader::IsKeywordEnabled("DEPTH_ON"));
    EXPECT_TRUE(stored(true)) << "DEPTH_ON";
    DestroyImmediate(config);
    RenderTexture::SetSupportsDepthTextures(false);
    water->AddComponent<WaterConfig>()->cam = Ref<Camera>(camera);
    Frame();
    EXPECT_FALSE(Shader::IsKeywordEnabled("DEPTH_ON"));
    EXPECT_TRUE(stored(false)) << "plain";
}

// Standing over the shallows and looking along the shore, the lake reaches behind the camera: the
// depth is still kept for the part in view and the waterline below the horizon still foams.
TEST_F(WaterPicture, ALakeReachingBehindTheCameraStillFoamsInView) {
    camera->transform()->SetPosition(Vector3(0, 1.5f, -4));
    camera->transform()->SetEulerAngles(Vector3(25, 0, 0));
    water->AddComponent<WaterConfig>()->cam = Ref<Camera>(camera);
    const ImageRGBA img = Frame();
    EXPECT_EQ(render->lastFrameStats().depthTextures, 1);
    int foam = 0;
    for (int y = 0; y < kHeight / 2; ++y)
        for (int x = kWidth / 2 - 8; x < kWidth / 2 + 8; ++x)
            foam = std::max(foam, Whiteness(PixelAt(img, x, y)));
    EXPECT_GT(foam, 170) << "no foam along the waterline";
}
