/*
 * Gives each test a fresh engine with input and the render and game components, but no renderer
 * until the test asks for one. A test that needs pictures calls AddRenderer, checks its result,
 * builds a scene with helpers such as MakeBox and Flat, then calls Frame to step the engine and
 * read the screen back. PixelAt splits a pixel of that image into channels.
 */
#pragma once
// Engines for the visual helpers: headless with the game's own assets and project settings, or
// with an offscreen GL renderer of a small frame.

#include "app/components/GameComponents.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/input/InputModule.h"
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
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

class VisualTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override {
        Debug::SetEchoToStderr(false);
        EngineOptions o;
        o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
        // The process id keeps test processes running side by side out of each other's data; tests
        // within one process get the same path.
        o.dataPath = ::testing::TempDir() + "/visual-data-" + std::to_string(::getpid());
        o.openLogFile = false;
        engine = std::make_unique<Engine>(o);
        engine->AddModule(std::make_unique<InputModule>());
        RegisterRenderComponents();
        RegisterGameComponents();
    }
    void TearDown() override {
        engine.reset();
        Debug::SetEchoToStderr(true);
    }

    // Adds the offscreen renderer; false (and the test should skip) where GL cannot start.
    bool AddRenderer(std::string& error) {
        auto module = MakeOffscreenRenderer(kWidth, kHeight, error);
        if (!module)
            return false;
        // Taken before the move below, which leaves module empty.
        render = module.get();
        engine->AddModule(std::move(module));
        return true;
    }

    ImageRGBA Frame() {
        // The frame must run before the readback, so that the picture includes what the test has
        // just changed.
        engine->RunFrames(1);
        ImageRGBA image;
        // Without a renderer this fails the test but does not stop it, and the caller gets a
        // default image.
        EXPECT_TRUE(render && render->ReadScreen(image));
        return image;
    }

    static int Layer(const char* name) { return LayerMask::NameToLayer(name); }

    // A box-shaped mesh renderer of the given full size.
    static MeshRenderer* MakeBox(const std::string& name, Transform* parent, const Vector3& position,
                                 const Vector3& size, std::shared_ptr<Material> material, int layer = 0) {
        GameObject* go = GameObject::Create(name, parent);
        go->SetLayer(layer);
        go->transform()->SetPosition(position);
        go->transform()->SetLocalScale(size);
        go->AddComponent<MeshFilter>()->mesh = PrimitiveMesh::Cube();
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetMaterial(std::move(material));
        return r;
    }

    static std::shared_ptr<Material> Flat(const Color& c) {
        auto m = std::make_shared<Material>("Unlit");
        m->color = c;
        return m;
    }

    std::unique_ptr<Engine> engine;
    // Null until AddRenderer succeeds. The engine owns the module, so this pointer dangles once
    // TearDown resets the engine.
    RenderModule* render = nullptr;
};

// Red, green and blue of one pixel (0..255); rows count from the bottom.
struct Rgb {
    int r, g, b;
};
inline Rgb PixelAt(const ImageRGBA& image, int x, int y) {
    const uint32_t p = image.At(x, y);
    // Red is the top byte and the lowest byte is dropped: 0xFF804020 gives 255, 128, 64.
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255)};
}
