/*
 * Works out a canvas's scale and size from the screen and keeps a shared list of enabled canvases.
 * OnEnable and OnDisable maintain that list, and StaticReset empties it. Scale and size are
 * computed on each call, so a resized screen needs no update step.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Screen.h"
#include "platform/core/StaticReset.h"
#include "platform/core/Transform.h"
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace {
std::vector<Ref<Canvas>>& Registry() {
    static std::vector<Ref<Canvas>> list;
    return list;
}
void ResetRegistry() {
    Registry().clear();
}
// The comma expression registers the reset during static initialisation and leaves true in the
// constant.
[[maybe_unused]] const bool g_resetRegistered = (StaticReset::Register(&ResetRegistry), true);
} // namespace

float Canvas::scaleFactor() const {
    float k = m_scaleFactor;
    if (const CanvasScaler* s = GetComponent<CanvasScaler>(); s && s->enabled())
        k = s->ComputeScaleFactor(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    // A zero or broken factor would divide the canvas into infinity.
    return std::isfinite(k) && k > 1e-4f ? k : 1.0f;
}

Vector2 Canvas::size() const {
    const float k = scaleFactor();
    // A 1920x1080 screen with factor 2 gives a canvas of 960x540 units.
    return {static_cast<float>(Screen::width()) / k, static_cast<float>(Screen::height()) / k};
}

bool Canvas::isRootCanvas() const {
    // Starts at the parent so the canvas does not find itself. A disabled Canvas above still makes
    // this one nested.
    for (Transform* p = transform()->parent(); p; p = p->parent())
        if (p->gameObject()->GetComponent<Canvas>())
            return false;
    return true;
}

const std::vector<Ref<Canvas>>& Canvas::enabledCanvases() {
    return Registry();
}

void Canvas::OnEnable() {
    auto& list = Registry();
    // Drop entries of destroyed canvases while we are here, so scene reloads never grow the list.
    std::erase_if(list, [this](const Ref<Canvas>& c) { return !c || c.Get() == this; });
    // Removing itself first prevents duplicates and moves a canvas enabled again to the end.
    list.emplace_back(this);
}

void Canvas::OnDisable() {
    std::erase_if(Registry(), [this](const Ref<Canvas>& c) { return !c || c.Get() == this; });
}

void Canvas::Reflect(Reflector& r) {
    r.Field("renderMode", &Canvas::renderMode);
    r.Field("worldCamera", &Canvas::worldCamera);
    r.Field("sortingOrder", &Canvas::sortingOrder);
    r.Field("planeDistance", &Canvas::planeDistance);
    r.Field("scaleFactor", &Canvas::m_scaleFactor);
}
