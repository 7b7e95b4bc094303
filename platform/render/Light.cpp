/*
 * Enabled lights sit in one list in the order they were enabled, and main() returns the front one.
 * Disabling and re-enabling a light moves it to the back, so with A and B enabled, toggling A
 * makes B the main light.
 */
#include "platform/render/Light.h"

#include "platform/core/Reflector.h"
#include "platform/core/StaticReset.h"
#include "platform/core/Transform.h"

#include <algorithm>

namespace {
std::vector<Light*>& Registry() {
    static std::vector<Light*> lights;
    return lights;
}
[[maybe_unused]] const bool g_reset = (StaticReset::Register([] { Registry().clear(); }), true);
} // namespace

// Keeps a dangling pointer out of the list; erasing a light that has already left it does nothing.
Light::~Light() {
    std::erase(Registry(), this);
}

Vector3 Light::direction() const {
    return transform()->forward().normalized();
}

Light* Light::main() {
    return Registry().empty() ? nullptr : Registry().front();
}

void Light::OnEnable() {
    auto& r = Registry();
    if (std::find(r.begin(), r.end(), this) == r.end())
        r.push_back(this);
}

void Light::OnDisable() {
    std::erase(Registry(), this);
}

void Light::Reflect(Reflector& r) {
    r.Field("type", &Light::type);
    r.Field("color", &Light::color);
    r.Field("intensity", &Light::intensity);
}
