/*
 * Keeps a list of the enabled projectors and works out the two matrices that carry a world point
 * into a projector's image. Enabling adds a projector to the list; disabling or destroying it
 * takes it out, so the raw pointers there do not outlive their objects.
 */
#include "platform/render/Projector.h"

#include "platform/core/Reflector.h"
#include "platform/core/StaticReset.h"
#include "platform/core/Transform.h"

#include <algorithm>

namespace {
std::vector<Projector*>& Registry() {
    static std::vector<Projector*> projectors;
    return projectors;
}
// The comma expression lets the registration run while this global is initialised.
[[maybe_unused]] const bool g_reset = (StaticReset::Register([] { Registry().clear(); }), true);
} // namespace

Projector::~Projector() {
    std::erase(Registry(), this);
}

Matrix4x4 Projector::worldToProjectorMatrix() const {
    const Transform& t = *transform();
    // The scale of one ignores the transform's own scale. Negating z makes a point 5 units ahead
    // come out at -5.
    return Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one).inverse();
}

Matrix4x4 Projector::projectionMatrix() const {
    const float a = aspectRatio > 0 ? aspectRatio : 1.0f;
    // orthographicSize is half the height: 10 with an aspect of 1 covers 20 by 20 units.
    if (orthographic)
        return Matrix4x4::Ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize,
                                orthographicSize, nearClipPlane, farClipPlane);
    return Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

const std::vector<Projector*>& Projector::enabledProjectors() {
    return Registry();
}

void Projector::OnEnable() {
    auto& r = Registry();
    if (std::find(r.begin(), r.end(), this) == r.end())
        r.push_back(this);
}

void Projector::OnDisable() {
    std::erase(Registry(), this);
}

void Projector::Reflect(Reflector& r) {
    r.Field("nearClipPlane", &Projector::nearClipPlane);
    r.Field("farClipPlane", &Projector::farClipPlane);
    r.Field("fieldOfView", &Projector::fieldOfView);
    r.Field("aspectRatio", &Projector::aspectRatio);
    r.Field("orthographic", &Projector::orthographic);
    r.Field("orthographicSize", &Projector::orthographicSize);
    r.Field("ignoreLayers", &Projector::ignoreLayers);
    r.Field("material", &Projector::material);
}
