#pragma once
// A canvas: the root of one screen's UI. It covers the whole screen in canvas units (screen pixels
// divided by the scale factor, which a CanvasScaler on the same object computes). Only root
// canvases draw and take events; a Canvas nested under another one is laid out and drawn as part
// of its root.
//
// The camera of a screen-space-camera canvas is held as a plain component reference because the
// UI does not know the renderer's camera type; the renderer draws that canvas's batch with it.
// A camera canvas without a camera behaves as an overlay canvas.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector2.h"

#include <vector>

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };

class Canvas final : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Component> worldCamera;
    // Higher draws later and is hit first.
    int sortingOrder = 0;
    // Distance of the canvas plane in front of its camera, for the renderer.
    float planeDistance = 100.0f;

    // Canvas units to pixels: the scaler's value when there is one, else the canvas's own.
    float scaleFactor() const;
    void SetScaleFactor(float factor) { m_scaleFactor = factor; }
    // The canvas's size in canvas units.
    Vector2 size() const;
    bool isRootCanvas() const;
    // True when it draws through a camera (screen-space camera mode with a camera set).
    bool usesCamera() const { return renderMode == RenderMode::ScreenSpaceCamera && worldCamera; }

    // Enabled canvases in the order they were enabled; may hold nulls for destroyed ones.
    static const std::vector<Ref<Canvas>>& enabledCanvases();

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Reflector& r);

private:
    float m_scaleFactor = 1.0f;
};
