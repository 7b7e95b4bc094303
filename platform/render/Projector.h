#pragma once
// Projects its material's texture along its transform's +z onto the mesh renderers of every
// layer it does not ignore, like a slide projector: projected shadows use it with the
// "Projector/Shadow" shader, which darkens by the alpha of "_ShadowTex".

#include "platform/core/Component.h"
#include "platform/math/Matrix4x4.h"
#include "platform/render/Material.h"

#include <memory>
#include <vector>

class Projector final : public Component {
public:
    ~Projector() override;

    float nearClipPlane = 0.1f;
    float farClipPlane = 100.0f;
    float fieldOfView = 60.0f;
    float aspectRatio = 1.0f;
    bool orthographic = true;
    float orthographicSize = 10.0f;
    int ignoreLayers = 0; // bit per layer
    std::shared_ptr<Material> material;

    Matrix4x4 worldToProjectorMatrix() const;
    Matrix4x4 projectionMatrix() const;

    static const std::vector<Projector*>& enabledProjectors();
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Reflector& r);
};
