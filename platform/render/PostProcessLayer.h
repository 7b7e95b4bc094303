#pragma once
// The per-camera post-processing: FXAA and a light colour grade (saturation, contrast, tint),
// run as the camera's image effect while enabled. Put it after the camera's other effects.

#include "platform/math/Color.h"
#include "platform/render/ImageEffect.h"
#include "platform/render/Material.h"

#include <memory>

class PostProcessLayer final : public ImageEffect {
public:
    bool antialiasing = true; // FXAA
    bool colorGrading = true;
    float saturation = 1.1f;
    float contrast = 1.05f;
    Color tint = Color::white;

    void OnRenderImage(RenderTexture* source, RenderTexture* destination) override;
    static void Reflect(Reflector& r);

private:
    std::shared_ptr<Material> m_material;
};
