// Image effects, post-processing, blur passes, projectors, lines and sprites, drawn offscreen.

#include "RenderTestFixture.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/render/Graphics.h"
#include "platform/render/ImageEffect.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/PostProcessLayer.h"
#include "platform/render/Projector.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

namespace {
const Color kBlue(0, 0, 1);
const Color kRed(1, 0, 0);

// An effect that leaves the image alone without drawing anything.
class IdleEffect final : public ImageEffect {
public:
    int calls = 0;
    void OnRenderImage(RenderTexture*, RenderTexture*) override { ++calls; }
};

// Tints through the colour grade, to see that effects chain in component order.
class TintEffect final : public ImageEffect {
public:
    Color tint = Color::white;
    void OnRenderImage(RenderTexture* src, RenderTexture* dst) override {
        Material m(Shader::Get(BuiltinShader::PostProcess));
        m.SetColor("_Tint", tint);
        Graphics::Blit(src, dst, m, 0);
    }
};

// The downsample-and-blur filter as the game's background blur drives it.
class BlurEffect final : public ImageEffect {
public:
    std::string shaderName = "Camera/RapidBlurEffect";
    int downSample = 2;
    float spread = 3.0f;
    int iterations = 3;
    void OnRenderImage(RenderTexture* src, RenderTexture* dst) override {
        auto shader = Shader::Find(shaderName);
        if (!shader) {
            Graphics::Blit(src, dst);
            return;
        }
        Material m(shader);
        const float scale = 1.0f / static_cast<float>(1 << downSample);
        m.SetFloat("_DownSampleValue", spread * scale);
        const int w = src->width() >> downSample, h = src->height() >> downSample;
        RenderTexture* buffer = RenderTexture::GetTemporary(w, h, 0, src->format());
        Graphics::Blit(src, buffer, m, 0);
        for (int i = 0; i < iterations; ++i) {
            m.SetFloat("_DownSampleValue", spread * scale + static_cast<float>(i));
            for (int pass : {1, 2}) {
                RenderTexture* next = RenderTexture::GetTemporary(w, h, 0, src->format());
                Graphics::Blit(buffer, next, m, pass);
                RenderTexture::ReleaseTemporary(buffer);
                buffer = next;
            }
        }
        Graphics::Blit(buffer, dst);
        RenderTexture::ReleaseTemporary(buffer);
    }
};

int Red(const ImageRGBA& img, int x, int y) {
    return static_cast<int>(img.At(x, y) >> 24);
}
} // namespace

TEST_F(GLRenderTest, ImageEffectsChainInOrderAndIdleOnesPassThrough) {
    Camera* cam = MakeCamera({0, 0, -5}, Color(0.2f, 0.6f, 0.8f));
    auto* idle = cam->gameObject()->AddComponent<IdleEffect>();
    EXPECT_TRUE(PixelIs(Frame(), 5, 5, Color(0.2f, 0.6f, 0.8f)));
    EXPECT_EQ(idle->calls, 1);

    auto* halve = cam->gameObject()->AddComponent<TintEffect>();
    halve->tint = Color(0.5f, 0.5f, 0.5f);
    auto* redOnly = cam->gameObject()->AddComponent<TintEffect>();
    redOnly->tint = Color(1, 0, 0);
    EXPECT_TRUE(PixelIs(Frame(), 5, 5, Color(0.1f, 0, 0)));
    halve->SetEnabled(false);
    EXPECT_TRUE(PixelIs(Frame(), 5, 5, Color(0.2f, 0, 0)));
    // Every buffer taken for the chain went back to the pool.
    EXPECT_EQ(RenderTexture::temporariesInUse(), 0u);
}

TEST_F(GLRenderTest, PostProcessLayerGradesAndSwitchesOff) {
    Camera* cam = MakeCamera({0, 0, -5}, Color(0.2f, 0.6f, 0.8f));
    auto* post = cam->gameObject()->AddComponent<PostProcessLayer>();
    post->saturation = 0; // grey at the colour's brightness
    post->contrast = 1;
    const float luma = 0.299f * 0.2f + 0.587f * 0.6f + 0.114f * 0.8f;
    EXPECT_TRUE(PixelIs(Frame(), 5, 5, Color(luma, luma, luma)));
    post->SetEnabled(false);
    EXPECT_TRUE(PixelIs(Frame(), 5, 5, Color(0.2f, 0.6f, 0.8f)));
    EXPECT_NE(ComponentRegistry::Find("PostProcessLayer"), nullptr);
}

TEST_F(GLRenderTest, PostProcessingCoversTheCamerasBeforeItAndNotThoseAfter) {
    // The race's stack: a background camera, the post-processed camera keeping its picture
    // (clearing depth only), a later camera drawing a corner on top.
    MakeCamera({0, 0, -5}, kRed, -1);
    Camera* main = MakeCamera({0, 0, -5}, kBlue, 0);
    main->clearFlags = CameraClearFlags::Depth;
    auto* post = main->gameObject()->AddComponent<PostProcessLayer>();
    post->saturation = 0;
    Camera* late = MakeCamera({0, 0, -5}, Color(0, 1, 0), 1);
    late->rect = Rect(0, 0, 0.25f, 0.25f);
    const float red = 0.299f;
    const ImageRGBA image = Frame();
    EXPECT_TRUE(PixelIs(image, kWidth - 5, kHeight - 5, Color(red, red, red))) << "graded with the main camera";
    EXPECT_TRUE(PixelIs(image, 5, 5, Color(0, 1, 0))) << "drawn after the grade";
    // Both effects on, one pass: the grade still applies, and nothing is left borrowed.
    post->antialiasing = true;
    post->colorGrading = true;
    EXPECT_TRUE(PixelIs(Frame(), kWidth - 5, kHeight - 5, Color(red, red, red)));
    EXPECT_EQ(RenderTexture::temporariesInUse(), 0u);
}

TEST_F(GLRenderTest, BlurSoftensEdgesAndMissingShaderPassesThrough) {
    Camera* cam = MakeCamera({0, 0, -5}, kBlue);
    cam->orthographic = true;
    cam->orthographicSize = 1;
    // The left half of the view is a red box: one sharp vertical edge at the centre.
    MakeCube({-1.5f, 0, 0}, Flat(kRed), 3.0f);
    const int y = kHeight / 2, edge = kWidth / 2;
    ImageRGBA sharp = Frame();
    EXPECT_EQ(Red(sharp, edge - 2, y), 255);
    EXPECT_EQ(Red(sharp, edge + 2, y), 0);

    auto* blur = cam->gameObject()->AddComponent<BlurEffect>();
    ImageRGBA soft = Frame();
    const int left = Red(soft, edge - 2, y), right = Red(soft, edge + 2, y);
    EXPECT_GT(left, 40);
    EXPECT_LT(left, 235);
    EXPECT_GT(right, 20);
    EXPECT_LT(right, 215);
    EXPECT_GT(Red(soft, 10, y), 240); // far from the edge, still red
    EXPECT_LT(Red(soft, kWidth - 10, y), 15);

    // No iterations: only the downsample, a plain low-resolution picture.
    blur->iterations = 0;
    ImageRGBA low = Frame();
    EXPECT_GT(Red(low, 10, y), 240);
    EXPECT_LT(Red(low, kWidth - 10, y), 15);

    blur->shaderName = "Camera/NoSuchBlur";
    ImageRGBA passed = Frame();
    EXPECT_EQ(passed.pixels, sharp.pixels);
    // A material whose shader is missing copies the image unchanged too.
    blur->SetEnabled(false);
    auto* copy = cam->gameObject()->AddComponent<TintEffect>();
    copy->SetEnabled(false);
    class MissingShaderEffect final : public ImageEffect {
    public:
        void OnRenderImage(RenderTexture* s, RenderTexture* d) override {
            Graphics::Blit(s, d, Material("Camera/NoSuchBlur"));
        }
    };
    cam->gameObject()->AddComponent<MissingShaderEffect>();
    EXPECT_EQ(Frame().pixels, sharp.pixels);
    EXPECT_EQ(RenderTexture::temporariesInUse(), 0u);
}

TEST_F(GLRenderTest, ProjectorDarkensReceiversButNotIgnoredLayers) {
    // The shadow texture: a light camera above draws the caster with the replacement shader.
    constexpr int kCaster = 10, kGround = 8, kIgnored = 9;
    auto shadowTex = std::make_shared<RenderTexture>(64, 64, 0);
    GameObject* lightGo = GameObject::Create("Light");
    lightGo->transform()->SetPosition({0, 5, 0});
    lightGo->transform()->SetEulerAngles({90, 0, 0}); // looking straight down
    auto* lightCam = lightGo->AddComponent<Camera>();
    lightCam->orthographic = true;
    lightCam->orthographicSize = 1;
    lightCam->nearClipPlane = 0.1f;
    lightCam->farClipPlane = 20;
    lightCam->clearFlags = CameraClearFlags::SolidColor;
    lightCam->backgroundColor = Color::clear;
    lightCam->cullingMask = 1 << kCaster;
    lightCam->targetTexture = shadowTex;
    lightCam->depth = -1;
    lightCam->SetReplacementShader(Shader::Find("Hidden/ShadowCaster"), "RenderType");
    MakeCube({0, 2, 0}, Flat(kRed), 0.5f)->gameObject()->SetLayer(kCaster);

    auto* projector = lightGo->AddComponent<Projector>();
    projector->orthographic = true;
    projector->orthographicSize = 1;
    projector->nearClipPlane = 0.1f;
    projector->farClipPlane = 20;
    projector->ignoreLayers = 1 << kIgnored;
    projector->material = std::make_shared<Material>("Projector/Shadow");
    projector->material->SetTexture("_ShadowTex", shadowTex);
    projector->material->SetFloat("_ShadowStrength", 0.5f);

    // Two white grounds below, side by side; the main camera looks down on them from above.
    MeshRenderer* ground = MakeCube({0, 0, 0}, Flat(Color::white), 1.6f);
    ground->gameObject()->SetLayer(kGround);
    ground->transform()->SetLocalScale({1.6f, 0.1f, 1.6f});
    MeshRenderer* other = MakeCube({0, 0, 0}, Flat(Color::white), 1.6f);
    other->gameObject()->SetLayer(kIgnored);
    other->transform()->SetLocalScale({1.6f, 0.1f, 1.6f});
    other->gameObject()->SetActive(false);
    Camera* cam = MakeCamera({0, 8, 0}, kBlue);
    cam->transform()->SetEulerAngles({90, 0, 0});
    cam->cullingMask = (1 << kGround) | (1 << kIgnored);
    cam->depth = 0;

    ImageRGBA img = Frame();
    EXPECT_TRUE(PixelIs(img, kWidth / 2, kHeight / 2, Color(0.5f, 0.5f, 0.5f), 4)); // under the caster
    const Vector3 lit = cam->WorldToScreenPoint({0.6f, 0.05f, 0.6f});
    EXPECT_TRUE(PixelIs(img, static_cast<int>(lit.x), static_cast<int>(lit.y), Color::white)); // outside it

    // The same ground on an ignored layer stays white.
    ground->gameObject()->SetActive(false);
    other->gameObject()->SetActive(true);
    EXPECT_TRUE(PixelIs(Frame(), kWidth / 2, kHeight / 2, Color::white));
}

TEST_F(GLRenderTest, LinesFlatAndFacingTheCamera) {
    // Seen from +x, as the race is: the flat strip lies in the y-z plane.
    Camera* cam = MakeCamera({5, 0, 0}, kBlue);
    cam->transform()->SetEulerAngles({0, -90, 0});
    cam->gameObject()->SetTag("MainCamera");
    auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
    line->positions = {{0, 0, -1}, {0, 0, 1}};
    line->startWidth = line->endWidth = 0.4f;
    line->startColor = line->endColor = kRed;
    const Vector3 mid = cam->WorldToScreenPoint(Vector3::zero);
    const Vector3 above = cam->WorldToScreenPoint({0, 0.5f, 0});
    for (LineAlignment a : {LineAlignment::FlatYZ, LineAlignment::View}) {
        line->alignment = a;
        const ImageRGBA img = Frame();
        EXPECT_TRUE(PixelIs(img, static_cast<int>(mid.x), static_cast<int>(mid.y), kRed))
            << static_cast<int>(a);
        EXPECT_TRUE(PixelIs(img, static_cast<int>(above.x), static_cast<int>(above.y), kBlue))
            << static_cast<int>(a);
    }
    // The colour runs from the start to the end of the line.
    line->endColor = Color::green;
    const ImageRGBA img = Frame();
    const Vector3 nearStart = cam->WorldToScreenPoint({0, 0, -0.95f});
    const Vector3 nearEnd = cam->WorldToScreenPoint({0, 0, 0.95f});
    const uint32_t a = img.At(static_cast<int>(nearStart.x), static_cast<int>(nearStart.y));
    const uint32_t b = img.At(static_cast<int>(nearEnd.x), static_cast<int>(nearEnd.y));
    EXPECT_GT(a >> 24, 230u);
    EXPECT_GT((b >> 16) & 255, 230u);
    // Too few points draw nothing.
    line->SetPositionCount(1);
    EXPECT_TRUE(PixelIs(Frame(), static_cast<int>(mid.x), static_cast<int>(mid.y), kBlue));
}

TEST_F(GLRenderTest, SpriteShowsItsPartOfTheTexture) {
    Camera* cam = MakeCamera({0, 0, -5}, kBlue);
    cam->orthographic = true;
    cam->orthographicSize = 1;
    auto tex = std::make_shared<Texture2D>(4, 1);
    tex->SetPixels({kRed, kRed, Color::green, Color::green});
    tex->SetFilterMode(FilterMode::Point);
    tex->Apply();
    auto* sr = GameObject::Create("Sprite")->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Create(tex, Rect(2, 0, 2, 1), {0.5f, 0.5f}, 1); // the green half, 2 x 1 units
    const Vector3 inside = cam->WorldToScreenPoint({0.9f, 0.4f, 0});
    const Vector3 outside = cam->WorldToScreenPoint({1.2f, 0, 0});
    ImageRGBA img = Frame();
    EXPECT_TRUE(PixelIs(img, kWidth / 2, kHeight / 2, Color::green));
    EXPECT_TRUE(PixelIs(img, static_cast<int>(inside.x), static_cast<int>(inside.y), Color::green));
    EXPECT_TRUE(PixelIs(img, static_cast<int>(outside.x), static_cast<int>(outside.y), kBlue));
    // The tint's alpha blends it over what is behind.
    sr->color = Color(1, 1, 1, 0.5f);
    EXPECT_TRUE(PixelIs(Frame(), kWidth / 2, kHeight / 2, Color(0, 0.5f, 0.5f), 4));
}
