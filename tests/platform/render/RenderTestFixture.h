/*
 * Builds a small scene, steps the engine a frame and hands back pixels to compare. Both fixtures
 * make a fresh Engine in SetUp and register the render components; the GL one also gives the
 * engine an offscreen render module, or skips the test when no context can be made. Tests add
 * cameras and cubes through the helpers, call Frame to run and read back, then pass coordinates
 * and a colour to PixelIs.
 */
#pragma once
// Engines for render tests: a headless one, and one with an offscreen GL renderer.

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageFile.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/gl/GLDevice.h"
#include "platform/render/gl/RenderModule.h"
#include "tests/OffscreenRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

inline std::string RenderFixtures() {
    return std::string(GHOSTRIDGE_TEST_FIXTURES) + "/render";
}

class HeadlessRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineOptions o;
        o.assetsPath = RenderFixtures();
        engine = std::make_unique<Engine>(o);
        RegisterRenderComponents();
    }
    std::unique_ptr<Engine> engine;
};

class GLRenderTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override {
        // Tests never need a display: SDL's offscreen driver gives Mesa's GL without one.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        EngineOptions o;
        o.assetsPath = RenderFixtures();
        engine = std::make_unique<Engine>(o);
        RegisterRenderComponents();
        std::string error;
        auto module = MakeOffscreenRenderer(kWidth, kHeight, error);
        // GTEST_SKIP returns from SetUp and the test body does not run, so render is never used
        // while still null.
        if (!module)
            GTEST_SKIP() << "no OpenGL 3.3 context can be created here: " << error;
        // The raw pointer must be taken before the move below, which leaves module empty; from
        // then on the engine owns the renderer.
        render = module.get();
        engine->AddModule(std::move(module));
    }

    // Each call advances the engine by one frame, so scene changes made before it show in the
    // image and two calls mean two frames. EXPECT is used because ASSERT cannot return from a
    // non-void function.
    ImageRGBA Frame() {
        engine->RunFrames(1);
        ImageRGBA image;
        EXPECT_TRUE(render->ReadScreen(image));
        return image;
    }

    Camera* MakeCamera(const Vector3& position, const Color& background, float depth = 0) {
        GameObject* go = GameObject::Create("Camera");
        go->transform()->SetPosition(position);
        auto* cam = go->AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = background;
        cam->depth = depth;
        return cam;
    }

    MeshRenderer* MakeCube(const Vector3& position, std::shared_ptr<Material> material, float size = 1) {
        GameObject* go = GameObject::Create("Cube");
        go->transform()->SetPosition(position);
        go->transform()->SetLocalScale({size, size, size});
        go->AddComponent<MeshFilter>()->mesh = PrimitiveMesh::Cube();
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetMaterial(std::move(material));
        return r;
    }

    // The default Unlit shader lets tests expect the exact colour back; pass "Lit" when light
    // should affect it.
    static std::shared_ptr<Material> Flat(const Color& c, const char* shader = "Unlit") {
        auto m = std::make_shared<Material>(shader);
        m->color = c;
        return m;
    }

    std::unique_ptr<Engine> engine;
    RenderModule* render = nullptr;
};

// Channels within tol of the colour (alpha ignored: cameras may clear to transparent).
inline ::testing::AssertionResult PixelIs(const ImageRGBA& image, int x, int y, const Color& want,
                                          int tol = 3) {
    // Red sits in the top byte and alpha in the lowest: 0xFF0000FF unpacks to 255, 0, 0.
    const uint32_t p = image.At(x, y);
    const int got[3] = {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 255),
                        static_cast<int>((p >> 8) & 255)};
    const Color32 w(want);
    const int exp[3] = {w.r, w.g, w.b};
    // The tolerance is inclusive, in steps of 0 to 255: with tol 3 and 255 wanted, 252 passes and
    // 251 fails. The first channel outside it ends the check, but the message shows all three.
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - exp[i]) > tol)
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << ") is (" << got[0] << ", " << got[1] << ", " << got[2]
                   << "), expected (" << exp[0] << ", " << exp[1] << ", " << exp[2] << ")";
    return ::testing::AssertionSuccess();
}
