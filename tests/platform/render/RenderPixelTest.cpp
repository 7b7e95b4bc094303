// Pixel tests: scenes drawn offscreen through the real GL backend, read back and checked.

#include "RenderTestFixture.h"

#include "platform/core/Screen.h"
#include "platform/render/Light.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"

#include <filesystem>
#include <unistd.h>

namespace {
const Color kBlue(0, 0, 1);
const Color kRed(1, 0, 0);
const Color kGreen(0, 1, 0);
} // namespace

TEST_F(GLRenderTest, CubeShowsOverTheClearColourAndInTheScreenshot) {
    MakeCamera({0, 0, -5}, kBlue);
    MakeCube(Vector3::zero, Flat(kRed));
    const ImageRGBA img = Frame();
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);
    EXPECT_TRUE(PixelIs(img, kWidth / 2, kHeight / 2, kRed));
    for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}})
        EXPECT_TRUE(PixelIs(img, x, y, kBlue));

    const std::string file = ::testing::TempDir() + "render_cube-" + std::to_string(::getpid()) + ".png";
    std::string error;
    ASSERT_TRUE(render->SaveScreenshot(file, error)) << error;
    ImageRGBA png;
    ASSERT_TRUE(ImageFile::ReadPNG(file, png, &error)) << error;
    ASSERT_EQ(png.width, kWidth);
    // Same picture, same way up, opaque.
    EXPECT_TRUE(PixelIs(png, kWidth / 2, kHeight / 2, kRed));
    EXPECT_TRUE(PixelIs(png, 0, kHeight - 1, kBlue));
    EXPECT_EQ(png.At(0, 0) & 0xFF, 0xFFu);
    std::filesystem::remove(file);
}

TEST_F(GLRenderTest, ObjectsLandWhereWorldToScreenPointSays) {
    // The GL projection and the camera's own maths must agree, for both kinds of camera.
    for (bool ortho : {false, true}) {
        Camera* cam = MakeCamera({1, 2, -6}, kBlue);
        cam->transform()->SetEulerAngles({10, 15, 0});
        cam->orthographic = ortho;
        cam->orthographicSize = 3;
        MeshRenderer* cube = MakeCube({1.8f, 1.2f, 0}, Flat(kRed), 0.3f);
        engine->RunFrames(1);
        const Vector3 s = cam->WorldToScreenPoint(cube->transform()->position());
        const ImageRGBA img = Frame();
        EXPECT_TRUE(PixelIs(img, static_cast<int>(s.x), static_cast<int>(s.y), kRed))
            << (ortho ? "ortho" : "persp");
        // And nothing red far from it.
        EXPECT_TRUE(PixelIs(img, static_cast<int>(s.x) + 30, static_cast<int>(s.y), kBlue));
        DestroyImmediate(cam->gameObject());
        DestroyImmediate(cube->gameObject());
    }
}

TEST_F(GLRenderTest, DirectionalLightAmbientAndFog) {
    engine->activeScene()->SetSettingsJson(R"({"render": {"ambient": [0.2, 0.2, 0.2]}})");
    MakeCamera({0, 0, -5}, kBlue);
    MakeCube(Vector3::zero, Flat(Color(0.5f, 0.5f, 0.5f), "Lit"));
    GameObject* sun = GameObject::Create("Sun");
    auto* light = sun->AddComponent<Light>();
    struct Case {
        Vector3 euler;
        float intensity;
        float expected; // 0.5 * (ambient + diffuse)
    };
    // The face towards the camera looks along -z: a light shining along +z hits it square on.
    for (const Case& c : {Case{{0, 0, 0}, 1.0f, 0.6f}, Case{{0, 180, 0}, 1.0f, 0.1f},
                          Case{{0, 60, 0}, 1.0f, 0.35f}, Case{{0, 0, 0}, 0.5f, 0.35f}}) {
        sun->transform()->SetEulerAngles(c.euler);
        light->intensity = c.intensity;
        const ImageRGBA img = Frame();
        EXPECT_TRUE(PixelIs(img, kWidth / 2, kHeight / 2, Color(c.expected, c.expected, c.expected), 4))
            << "yaw " << c.euler.y << " intensity " << c.intensity;
    }
    // Linear fog: the cube 5 units away sits past the fog's end, so it turns fog colour.
    engine->activeScene()->SetSettingsJson(
        R"({"render": {"ambient": [0.2, 0.2, 0.2], "fog": {"color": "#00FF00", "start": 1, "end": 3}}})");
    EXPECT_TRUE(PixelIs(Frame(), kWidth / 2, kHeight / 2, kGreen));
}

TEST_F(GLRenderTest, ClearFlagsDepthOrderAndViewports) {
    Camera* back = MakeCamera({0, 0, -5}, kRed, 0);
    Camera* front = MakeCamera({0, 0, -5}, kGreen, 1);
    front->rect = Rect(0.5f, 0, 0.5f, 1);
    ImageRGBA img = Frame();
    EXPECT_TRUE(PixelIs(img, 10, kHeight / 2, kRed));
    EXPECT_TRUE(PixelIs(img, kWidth - 10, kHeight / 2, kGreen));

    // The full-screen camera now draws last and covers the other.
    back->depth = 2;
    EXPECT_TRUE(PixelIs(Frame(), kWidth - 10, kHeight / 2, kRed));

    // Depth-only: the later camera keeps what is below and adds its objects.
    back->depth = 0;
    front->rect = Rect(0, 0, 1, 1);
    front->clearFlags = CameraClearFlags::Depth;
    MakeCube(Vector3::zero, Flat(kBlue));
    img = Frame();
    EXPECT_TRUE(PixelIs(img, 5, 5, kRed));
    EXPECT_TRUE(PixelIs(img, kWidth / 2, kHeight / 2, kBlue));

    // Skybox: the scene's gradient when it has one, the background colour when not.
    DestroyImmediate(front->gameObject());
    back->clearFlags = CameraClearFlags::Skybox;
    EXPECT_TRUE(PixelIs(Frame(), 5, 5, kRed));
    engine->activeScene()->SetSettingsJson(R"({"render": {"sky": {"top": "#FFFFFF", "bottom": "#000000"}}})");
    img = Frame();
    EXPECT_TRUE(PixelIs(img, 5, kHeight - 1, Color::white, 6));
    EXPECT_TRUE(PixelIs(img, 5, 0, Color::black, 6));
    EXPECT_TRUE(PixelIs(img, 5, kHeight / 2, Color::grey, 6));
}

TEST_F(GLRenderTest, CullingMaskLayersAndDisabledRenderers) {
    Camera* cam = MakeCamera({0, 0, -5}, kBlue);
    MeshRenderer* cube = MakeCube(Vector3::zero, Flat(kRed));
    cube->gameObject()->SetLayer(8);
    cam->cullingMask = ~(1 << 8);
    EXPECT_TRUE(PixelIs(Frame(), kWidth / 2, kHeight / 2, kBlue));
    cam->cullingMask = 1 << 8;
    EXPECT_TRUE(PixelIs(Frame(), kWidth / 2, kHeight / 2, kRed));
    cube->SetEnabled(false);
    EXPECT_TRUE(PixelIs(Frame(), kWidth / 2, kHeight / 2, kBlue));
    cube->SetEnabled(true);
    cube->gameObject()->SetActive(false);
    EXPECT_TRUE(PixelIs(Frame(), kWidth / 2, kHeight / 2, kBlue));
    cube->gameObject()->SetActive(true);
    EXPECT_TRUE(PixelIs(Frame(), kWidth / 2, kHeight / 2, kRed));
    Destroy(cube->gameObject());
    engine->RunFrames(1);
    EXPECT_TRUE(PixelIs(Frame(), kWidth / 2, kHeight / 2, kBlue));
}

TEST_F(GLRenderTest, ChangedMeshIsUploadedAgain) {
    MakeCamera({0, 0, -5}, kBlue);
    MeshRenderer* cube = MakeCube(Vector3::zero, Flat(Color::white, "VertexColor"));
    Mesh& mesh = *cube->GetComponent<MeshFilter>()->mesh;
    mesh.colors.assign(mesh.vertices.size(), kGreen);
    mesh.MarkChanged();
    EXPECT_TRUE(PixelIs(Frame(), kWidth / 2, kHeight / 2, kGreen));
    mesh.colors.assign(mesh.vertices.size(), kRed);
    mesh.MarkChanged();
    EXPECT_TRUE(PixelIs(Frame(), kWidth / 2, kHeight / 2, kRed));
    // A broken index list is skipped, not drawn out of bounds.
    mesh.triangles.push_back(999);
    mesh.triangles.push_back(0);
    mesh.triangles.push_back(1);
    mesh.MarkChanged();
    EXPECT_TRUE(PixelIs(Frame(), kWidth / 2, kHeight / 2, kBlue));
    EXPECT_TRUE(Debug::HasLineContaining("mesh with an index outside"));
}

TEST_F(GLRenderTest, CameraDrawsIntoItsTargetTexture) {
    // A camera draws the red cube into a texture; the screen camera shows that texture on a quad.
    auto rt = std::make_shared<RenderTexture>(64, 64, 24);
    Camera* offscreen = MakeCamera({0, 0, -5}, kGreen, -1);
    offscreen->targetTexture = rt;
    offscreen->cullingMask = 1 << 9;
    MakeCube(Vector3::zero, Flat(kRed))->gameObject()->SetLayer(9);

    Camera* screen = MakeCamera({0, 0, -5}, kBlue, 0);
    screen->cullingMask = 1 << 10;
    GameObject* quad = GameObject::Create("Quad");
    quad->SetLayer(10);
    quad->transform()->SetLocalScale({4, 4, 1});
    quad->AddComponent<MeshFilter>()->mesh = PrimitiveMesh::Quad();
    auto mat = Flat(Color::white);
    mat->mainTexture = rt;
    quad->AddComponent<MeshRenderer>()->SetMaterial(mat);

    const ImageRGBA img = Frame();
    EXPECT_TRUE(PixelIs(img, kWidth / 2, kHeight / 2, kRed));        // the cube, via the texture
    EXPECT_TRUE(PixelIs(img, kWidth / 2 - 40, kHeight / 2, kGreen)); // the texture's clear colour
    EXPECT_TRUE(PixelIs(img, 2, 2, kBlue));                          // the screen camera's own clear
    EXPECT_EQ(offscreen->pixelWidth(), 64);
}

TEST_F(GLRenderTest, ScreenRequestsResizeTheOffscreenFrame) {
    MakeCamera({0, 0, -5}, kBlue);
    Screen::SetResolution(200, 100, false);
    const ImageRGBA img = Frame();
    EXPECT_EQ(img.width, 200);
    EXPECT_EQ(img.height, 100);
    EXPECT_EQ(Screen::width(), 200);
    EXPECT_TRUE(PixelIs(img, 199, 99, kBlue));
}

// A trilinear texture comes with its smaller levels: seen from far away a black and white checker
// of single texels averages to grey (no level missing, which would leave the texture black).
TEST_F(GLRenderTest, TrilinearTexturesAreMipmappedToTheAverage) {
    auto checker = std::make_shared<Texture2D>(256, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x)
            checker->SetPixel(x, y, (x + y) % 2 ? Color::white : Color::black);
    checker->SetFilterMode(FilterMode::Trilinear);
    checker->Apply();
    auto material = Flat(Color::white);
    material->mainTexture = checker;
    MakeCamera({0, 0, -5}, kBlue);
    MakeCube({0, 0, 60}, material, 4); // a few pixels across: the smallest levels
    const ImageRGBA far = Frame();
    EXPECT_TRUE(PixelIs(far, kWidth / 2, kHeight / 2, Color(0.5f, 0.5f, 0.5f), 40));
}

// A texture that is white wherever it is not clear is kept as its alpha alone on the GPU; it still
// samples white, and the same texture changed to colour (or mipmapped) shows the new pixels.
TEST_F(GLRenderTest, ChangedTextureIsUploadedAgainWhateverItsColours) {
    auto texture = std::make_shared<Texture2D>(64, 64);
    auto material = Flat(Color::white);
    material->mainTexture = texture;
    MakeCamera({0, 0, -5}, kBlue);
    MeshRenderer* cube = MakeCube(Vector3::zero, material);
    struct Case {
        const char* name;
        Color pixels;
        bool farAndMipmapped;
        Color seen;
    };
    const Case cases[] = {
        {"white, a quarter opaque", Color(1, 1, 1, 0.25f), false, Color::white},
        {"then red", Color(1, 0, 0, 1), false, kRed},
        {"then white again, mipmapped", Color(1, 1, 1, 0.25f), true, Color::white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        texture->SetPixels(std::vector<Color>(64 * 64, c.pixels));
        texture->SetFilterMode(c.farAndMipmapped ? FilterMode::Trilinear : FilterMode::Bilinear);
        texture->Apply();
        cube->transform()->SetPosition({0, 0, c.farAndMipmapped ? 40.0f : 0.0f});
        EXPECT_TRUE(PixelIs(Frame(), kWidth / 2, kHeight / 2, c.seen));
    }
}

// The frame's first-time work is reported in the frame that did it, and only there: a shader's
// first draw builds its program, a new mesh and texture go up once, and a mesh whose contents
// change goes up again.
TEST_F(GLRenderTest, FirstDrawWorkIsCountedInTheFrameThatDidIt) {
    MakeCamera({0, 0, -5}, kBlue);
    Frame();
    auto lit = Flat(kRed, "Lit");
    auto texture = std::make_shared<Texture2D>(4, 4);
    texture->SetPixel(1, 1, kRed);
    texture->Apply();
    lit->mainTexture = texture;
    MeshRenderer* cube = MakeCube(Vector3::zero, lit);
    Frame();
    const RenderModule::Stats first = render->lastFrameStats();
    EXPECT_GE(first.programsBuilt, 1) << "Lit is built at its first draw";
    EXPECT_EQ(first.meshUploads, 1);
    EXPECT_EQ(first.textureUploads, 1);

    Frame();
    const RenderModule::Stats steady = render->lastFrameStats();
    EXPECT_EQ(steady.programsBuilt, 0);
    EXPECT_EQ(steady.meshUploads, 0);
    EXPECT_EQ(steady.textureUploads, 0);

    texture->Apply();
    cube->GetComponent<MeshFilter>()->mesh = PrimitiveMesh::Cube();
    Frame();
    EXPECT_EQ(render->lastFrameStats().textureUploads, 1);
    EXPECT_EQ(render->lastFrameStats().meshUploads, 1);
    EXPECT_EQ(render->lastFrameStats().programsBuilt, 0);
}
