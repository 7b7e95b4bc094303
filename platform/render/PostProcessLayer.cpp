/*
 * Draws the camera's image from source to destination with one shader pass picked by the two
 * switches, or as a plain copy when both are off. The grading values are written to the material
 * before each draw, so a changed field shows in the next image.
 */
#include "platform/render/PostProcessLayer.h"

#include "platform/core/Reflector.h"
#include "platform/render/Graphics.h"

void PostProcessLayer::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
    // Made on the first image and then kept, so a layer that has drawn nothing holds no material.
    if (!m_material)
        m_material = std::make_shared<Material>(Shader::Get(BuiltinShader::PostProcess));
    m_material->SetFloat("_Saturation", saturation);
    m_material->SetFloat("_Contrast", contrast);
    m_material->SetColor("_Tint", tint);
    if (colorGrading && antialiasing) {
        // One pass: FXAA over the graded taps, so it sees the edges as they will be shown.
        Graphics::Blit(source, destination, *m_material, 2);
    } else if (colorGrading) {
        Graphics::Blit(source, destination, *m_material, 0);
    } else if (antialiasing) {
        Graphics::Blit(source, destination, *m_material, 1);
    } else {
        // With both switches off the image still has to reach destination.
        Graphics::Blit(source, destination);
    }
}

void PostProcessLayer::Reflect(Reflector& r) {
    r.Base("ImageEffect");
    r.Field("antialiasing", &PostProcessLayer::antialiasing);
    r.Field("colorGrading", &PostProcessLayer::colorGrading);
    r.Field("saturation", &PostProcessLayer::saturation);
    r.Field("contrast", &PostProcessLayer::contrast);
    r.Field("tint", &PostProcessLayer::tint);
}
