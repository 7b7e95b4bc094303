/*
 * Keeps the list of enabled renderers that the draw loop walks, and gives access to the first
 * material. OnEnable and OnDisable look after the list and then call the derived type's hook; the
 * destructor removes the pointer as well.
 */
#include "platform/render/Renderer.h"

#include "platform/core/Reflector.h"
#include "platform/core/StaticReset.h"
#include "platform/core/Transform.h"

#include <algorithm>

namespace {
std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> renderers;
    return renderers;
}
[[maybe_unused]] const bool g_reset = (StaticReset::Register([] { Registry().clear(); }), true);
} // namespace

Renderer::~Renderer() {
    std::erase(Registry(), this);
}

const std::shared_ptr<Material>& Renderer::material() const {
    // Gives the returned reference something lasting to refer to when there are no materials.
    static const std::shared_ptr<Material> none;
    return materials.empty() ? none : materials.front();
}

// Replaces the first slot only; the materials of further submeshes stay.
void Renderer::SetMaterial(std::shared_ptr<Material> m) {
    if (materials.empty())
        materials.push_back(std::move(m));
    else
        materials.front() = std::move(m);
}

Matrix4x4 Renderer::drawMatrix() const {
    return transform()->localToWorldMatrix();
}

const std::vector<Renderer*>& Renderer::enabledRenderers() {
    return Registry();
}

void Renderer::OnEnable() {
    auto& r = Registry();
    // Enabling twice must not list, and so draw, a renderer twice.
    if (std::find(r.begin(), r.end(), this) == r.end())
        r.push_back(this);
    OnRendererEnable();
}

void Renderer::OnDisable() {
    std::erase(Registry(), this);
    OnRendererDisable();
}

void Renderer::Reflect(Reflector& r) {
    r.Field("materials", &Renderer::materials);
    r.Field("sortingOrder", &Renderer::sortingOrder);
}
