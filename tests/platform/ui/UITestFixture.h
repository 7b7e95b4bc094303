/*
 * Each test gets its own engine, built in SetUp and destroyed in TearDown, with an input module
 * and a UI module on a 1920x1080 screen. Tests make a canvas, hang rects under it, and then ask ui
 * for hits or a draw list. At this screen size one canvas unit comes out as one pixel, with y
 * pointing up. A derived fixture has to call this SetUp before it touches ui, which is null until
 * then.
 */
#pragma once
// An engine with the UI module on the ui fixture assets, and helpers that build UI in code.

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/input/InputModule.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIComponents.h"
#include "platform/ui/UIModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class UITest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEchoToStderr(false);
        RegisterUIComponents();
        EngineOptions o;
        o.assetsPath = GHOSTRIDGE_TEST_FIXTURES "/ui";
        o.openLogFile = false;
        engine = std::make_unique<Engine>(o);
        // Tests work out pixel positions by hand from this size: the screen centre is (960, 540),
        // so a box placed 300 units to the right is centred on x = 1260.
        Screen::SetSize(1920, 1080);
        engine->AddModule(std::make_unique<InputModule>());
        auto module = std::make_unique<UIModule>();
        // The raw pointer is taken before the move, because the local module is null once the
        // engine owns it.
        ui = module.get();
        engine->AddModule(std::move(module));
    }
    void TearDown() override {
        // The engine goes first, so lines logged while it shuts down are still kept off stderr.
        engine.reset();
        Debug::SetEchoToStderr(true);
    }

    GameObject* MakeCanvas(const char* name = "Canvas", int sortingOrder = 0, float match = 0.5f) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<RectTransform>();
        auto* scaler = go->AddComponent<CanvasScaler>();
        scaler->matchWidthOrHeight = match;
        go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        return go;
    }
    // A rect with an image (a raycast target) unless withImage is false.
    static GameObject* MakeRect(const char* name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax,
                                Vector2 pivot, Vector2 position, Vector2 size, bool withImage = true) {
        GameObject* go = GameObject::Create(name, parent->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->pivot = pivot;
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        if (withImage)
            go->AddComponent<Image>();
        return go;
    }
    // A centred box of the given size at a position from the canvas centre.
    static GameObject* MakeBox(const char* name, GameObject* parent, Vector2 position, Vector2 size,
                               bool withImage = true) {
        return MakeRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size, withImage);
    }
    std::string HitName(Vector2 p) {
        // Null means nothing was hit at p; the placeholder lets a test compare that case as a
        // plain string.
        GameObject* go = ui->Raycast(p);
        return go ? go->name() : "(none)";
    }

    std::unique_ptr<Engine> engine;
    UIModule* ui = nullptr; // owned by the engine
};
