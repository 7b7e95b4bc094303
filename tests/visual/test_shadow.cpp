// The car's projected shadow: caster registration, the light's fit around the casters, and the
// shadow really landing on the ground in a drawn frame.

#include "VisualFixture.h"

#include "platform/core/Screen.h"
#include "platform/render/Projector.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"
#include "visual/ShadowObject.h"
#include "visual/ShadowProjector.h"
#include "visual/ShadowUtils.h"

#include <cmath>

namespace {
void ExpectNear(const Vector3& got, const Vector3& want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

class ShadowTest : public VisualTest {
protected:
    // The light as a scene sets it up: projector and shadow projector, looking along `euler`.
    ShadowProjector* MakeLight(const Vector3& euler = {0, 0, 0}) {
        GameObject* go = GameObject::Create("ShadowLight");
        go->transform()->SetEulerAngles(euler);
        auto* projector = go->AddComponent<Projector>();
        projector->material = std::make_shared<Material>("Projector/Shadow");
        auto* sp = go->AddComponent<ShadowProjector>();
        sp->layer_ShadowCaster = 1 << Layer("ShadowCaster");
        sp->layer_ProjectorIgnore = ~(1 << Layer("Ground"));
        return sp;
    }
    // A shadow object with one caster child of the given world box.
    GameObject* MakeCaster(const Vector3& center, const Vector3& size) {
        GameObject* root = GameObject::Create("Car");
        root->AddComponent<ShadowObject>();
        MakeBox("Body", root->transform(), center, size, Flat(Color::red), Layer("ShadowCaster"));
        return root;
    }
};
} // namespace

TEST_F(ShadowTest, SetUpMakesTheLightCameraTextureAndProjector) {
    ShadowProjector* sp = MakeLight();
    engine->RunFrames(1);
    Camera* cam = sp->_lightCamera.Get();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->gameObject(), sp->gameObject());
    EXPECT_TRUE(cam->orthographic);
    EXPECT_EQ(cam->cullingMask, 1 << Layer("ShadowCaster"));
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
    EXPECT_EQ(cam->backgroundColor, Color(0, 0, 0, 0));
    EXPECT_FALSE(cam->allowHDR);
    EXPECT_FALSE(cam->allowMSAA);
    ASSERT_TRUE(sp->_shadowTex);
    EXPECT_EQ(cam->targetTexture, sp->_shadowTex);
    EXPECT_EQ(sp->_shadowTex->width(), std::max(1, Screen::width() / 2));
    EXPECT_EQ(sp->_shadowTex->height(), std::max(1, Screen::height() / 2));
    EXPECT_EQ(sp->_shadowTex->depth(), 0);
    EXPECT_EQ(sp->_shadowTex->filterMode(), FilterMode::Bilinear);
    ASSERT_TRUE(cam->replacementShader());
    EXPECT_EQ(cam->replacementShader()->name(), "Hidden/ShadowCaster");
    Projector* p = sp->_projector.Get();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->material->GetTexture("_ShadowTex"), sp->_shadowTex);
    EXPECT_EQ(p->ignoreLayers, ~(1 << Layer("Ground")));
}

TEST_F(ShadowTest, AnAssignedLightCameraLeavesTheSetUpToTheScene) {
    GameObject* other = GameObject::Create("OwnLight");
    Camera* own = other->AddComponent<Camera>();
    ShadowProjector* sp = MakeLight();
    sp->_lightCamera = Ref<Camera>(own);
    engine->RunFrames(1);
    EXPECT_EQ(sp->_lightCamera.Get(), own);
    EXPECT_EQ(sp->GetComponent<Camera>(), nullptr);
    EXPECT_FALSE(sp->_shadowTex);
    EXPECT_FALSE(sp->_projector->material->GetTexture("_ShadowTex"));
}

// The fit numbers: the light camera ends where the box's nearest face to the light begins and
// covers the box exactly in its own axes.
TEST_F(ShadowTest, TheLightIsFittedAroundTheCastersPlusTheMargin) {
    struct Case {
        const char* name;
        Vector3 euler, center, size;
        float offset;
        Vector3 position;
        float orthoSize, aspect, far;
    };
    const Case cases[] = {
        // An unrotated light (forward +z) over a 2 x 1 x 4 caster at (0, 5, 0).
        {"unrotated", {0, 0, 0}, {0, 5, 0}, {2, 1, 4}, 1, {0, 5, -3}, 1.5f, 2 / 1.5f, 6},
        // Looking straight down: the camera sits above the box, its up axis along world +z.
        {"downwards", {90, 0, 0}, {3, 1, 2}, {2, 1, 4}, 1, {3, 2.5f, 2}, 3, 2 / 3.0f, 3},
        // No margin: the box alone.
        {"no margin", {0, 0, 0}, {1, 2, 3}, {4, 2, 2}, 0, {1, 2, 2}, 1, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine = nullptr;
        SetUp();
        ShadowProjector* sp = MakeLight(c.euler);
        sp->boundsOffset = c.offset;
        MakeCaster(c.center, c.size);
        engine->RunFrames(2);
        Camera* cam = sp->_lightCamera.Get();
        ASSERT_NE(cam, nullptr);
        ASSERT_EQ(sp->_shadowCasterList.size(), 1u);
        ExpectNear(cam->transform()->position(), c.position);
        ExpectNear(cam->transform()->forward(), Quaternion::Euler(c.euler) * Vector3::forward);
        EXPECT_NEAR(cam->orthographicSize, c.orthoSize, 1e-4f);
        EXPECT_NEAR(cam->aspect(), c.aspect, 1e-4f);
        EXPECT_EQ(cam->nearClipPlane, 0);
        EXPECT_NEAR(cam->farClipPlane, c.far, 1e-4f);
        Projector* p = sp->_projector.Get();
        EXPECT_EQ(p->orthographicSize, cam->orthographicSize);
        EXPECT_EQ(p->aspectRatio, cam->aspect());
        EXPECT_EQ(p->nearClipPlane, cam->nearClipPlane);
        EXPECT_EQ(p->farClipPlane, cam->farClipPlane);
    }
}

TEST_F(ShadowTest, WithoutCastersTheLightCoversTheMarginCubeAtTheOrigin) {
    ShadowProjector* sp = MakeLight();
    sp->boundsOffset = 1;
    engine->RunFrames(2);
    Camera* cam = sp->_lightCamera.Get();
    ExpectNear(cam->transform()->position(), {0, 0, -1});
    EXPECT_NEAR(cam->orthographicSize, 1, 1e-5f);
    EXPECT_NEAR(cam->aspect(), 1, 1e-5f);
    EXPECT_NEAR(cam->farClipPlane, 2, 1e-5f);
    // Nothing at all to fit: no division by a zero height.
    sp->boundsOffset = 0;
    engine->RunFrames(1);
    EXPECT_TRUE(std::isfinite(cam->aspect()));
    EXPECT_EQ(cam->orthographicSize, 0);
}

TEST_F(ShadowTest, OnlyDirectChildrenOnTheCasterLayerWithARendererCast) {
    ShadowProjector* sp = MakeLight();
    GameObject* root = GameObject::Create("Car");
    root->SetLayer(Layer("ShadowCaster"));
    root->AddComponent<MeshFilter>()->mesh = PrimitiveMesh::Cube(); // the announcer itself: not examined
    root->AddComponent<MeshRenderer>();
    MeshRenderer* caster =
        MakeBox("Chassis", root->transform(), {0, 0, 0}, {2, 1, 4}, Flat(Color::red), Layer("ShadowCaster"));
    MakeBox("Wheel", root->transform(), {0, -3, 0}, {1, 1, 1}, Flat(Color::red), Layer("Car"));
    MakeBox("Antenna", caster->transform(), {0, 9, 0}, {1, 1, 1}, Flat(Color::red), Layer("ShadowCaster"));
    GameObject::Create("Empty", root->transform())->SetLayer(Layer("ShadowCaster"));
    root->AddComponent<ShadowObject>();
    engine->RunFrames(2);
    ASSERT_EQ(sp->_shadowCasterList.size(), 1u);
    EXPECT_EQ(sp->_shadowCasterList[0].Get(), caster);
    // The grandchild high above adds nothing to the box.
    EXPECT_NEAR(sp->fittedBounds().max().y, 0.5f + sp->boundsOffset, 1e-4f);
}

TEST_F(ShadowTest, AfterACasterIsDestroyedTheFitCoversTheNewOneOnly) {
    ShadowProjector* sp = MakeLight();
    GameObject* first = MakeCaster({0, 5, 0}, {2, 1, 4});
    engine->RunFrames(2);
    Destroy(first);
    engine->RunFrames(1);
    MakeCaster({40, 0, 10}, {2, 2, 2});
    engine->RunFrames(2);
    ASSERT_EQ(sp->_shadowCasterList.size(), 2u);
    EXPECT_EQ(sp->_shadowCasterList[0].Get(), nullptr); // still listed, dead
    ExpectNear(sp->fittedBounds().center, {40, 0, 10});
    ExpectNear(sp->fittedBounds().extents, {2, 2, 2});
    ExpectNear(sp->_lightCamera->transform()->position(), {40, 0, 8});
}

TEST_F(ShadowTest, AnObjectAnnouncingTwiceIsListedTwiceAndEarlyOnesAreMissed) {
    // A shadow object that starts before the projector has subscribed is never registered.
    MakeCaster({0, 0, 0}, {1, 1, 1});
    engine->RunFrames(1);
    ShadowProjector* sp = MakeLight();
    engine->RunFrames(1);
    EXPECT_TRUE(sp->_shadowCasterList.empty());
    GameObject* car = MakeCaster({0, 0, 0}, {1, 1, 1});
    car->AddComponent<ShadowObject>();
    engine->RunFrames(1);
    EXPECT_EQ(sp->_shadowCasterList.size(), 2u);
}

// The frustum fit (offered to tools): every corner of the main camera's view ends up inside the
// fitted light volume, whichever way the light looks.
TEST_F(ShadowTest, TheFrustumFitContainsTheWholeView) {
    Camera* main = GameObject::Create("Main")->AddComponent<Camera>();
    main->transform()->SetPosition({1, 2, 3});
    main->transform()->SetEulerAngles({10, 20, 0});
    main->fieldOfView = 60;
    main->nearClipPlane = 1;
    main->farClipPlane = 20;
    main->SetAspect(1.5f);
    Camera* light = GameObject::Create("Light")->AddComponent<Camera>();
    for (const Vector3& euler : {Vector3(0, 0, 0), Vector3(50, -30, 0), Vector3(90, 0, 0), Vector3(0, 180, 0),
                                 Vector3(-30, 200, 0)}) {
        SCOPED_TRACE(euler.y);
        light->transform()->SetEulerAngles(euler);
        ShadowUtils::SetLightCamera(*main, *light);
        const float h = std::tan(60 * 3.14159265f / 360);
        for (const float d : {1.0f, 20.0f})
            for (const float sx : {-1.0f, 1.0f})
                for (const float sy : {-1.0f, 1.0f}) {
                    const Vector3 world =
                        main->transform()->TransformPoint({sx * 1.5f * h * d, sy * h * d, d});
                    const Vector3 local = light->transform()->InverseTransformPoint(world);
                    EXPECT_LE(std::fabs(local.y), light->orthographicSize + 1e-3f);
                    EXPECT_LE(std::fabs(local.x), light->orthographicSize * light->aspect() + 1e-3f);
                    EXPECT_GE(local.z, light->nearClipPlane - 1e-3f);
                    EXPECT_LE(local.z, light->farClipPlane + 1e-3f);
                }
    }
}

// Drawn: a caster over a white ground with the sun at 45 degrees darkens the ground on its
// far side, leaves the near side white, and is not darkened itself.
TEST_F(ShadowTest, TheShadowLandsOnTheGroundBesideTheCaster) {
    std::string error;
    if (!AddRenderer(error))
        GTEST_SKIP() << "no OpenGL context: " << error;
    MakeBox("Ground", nullptr, {0, 0, 0}, {40, 0.2f, 40}, Flat(Color::white), Layer("Ground"));
    ShadowProjector* sp = MakeLight({45, 0, 0}); // down and along +z: the shadow falls to +z
    MakeCaster({0, 0.8f, 0}, {2, 0.5f, 2});
    // The view: straight down from high above, world +z pointing up the picture.
    GameObject* eye = GameObject::Create("Eye");
    eye->transform()->SetPosition({0, 20, 0});
    eye->transform()->SetEulerAngles({90, 0, 0});
    auto* cam = eye->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 6; // 10 pixels a metre
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color(0, 0, 1);
    engine->RunFrames(2);
    const ImageRGBA img = Frame();
    ASSERT_TRUE(sp->_shadowTex);
    const int cx = kWidth / 2, cy = kHeight / 2;
    const Rgb top = PixelAt(img, cx, cy); // the caster's own top
    EXPECT_GT(top.r, 230);
    EXPECT_LT(top.g, 30);
    int darkened = 0;
    for (int y = cy + 11; y < cy + 20; ++y) { // just beyond the caster's +z edge
        const Rgb p = PixelAt(img, cx, y);
        if (p.r < 160 && std::abs(p.r - p.g) < 4 && std::abs(p.g - p.b) < 4)
            ++darkened;
    }
    EXPECT_GE(darkened, 3) << "no grey shadow on the ground beyond the caster";
    const Rgb nearSide = PixelAt(img, cx, cy - 15);
    const Rgb aside = PixelAt(img, cx + 40, cy + 15);
    for (const Rgb& p : {nearSide, aside}) {
        EXPECT_GT(p.r, 240);
        EXPECT_GT(p.b, 240);
    }
}
