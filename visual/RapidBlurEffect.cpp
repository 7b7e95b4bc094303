/*
 * Blurs the camera's image by copying it into a smaller temporary texture, running pairs of shader
 * passes there and stretching the result to the destination. The material is made on first need
 * once Start has found the shader. Settings travel through the shared values: Start publishes this
 * instance's own, and every Update reads them back.
 */
#include "visual/RapidBlurEffect.h"

#include "platform/core/Reflector.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"

#include <algorithm>

void RapidBlurEffect::Reflect(Reflector& r) {
    r.Field("ShaderName", &RapidBlurEffect::ShaderName);
    r.Field("DownSampleNum", &RapidBlurEffect::DownSampleNum).Range(0, 8);
    r.Field("BlurSpreadSize", &RapidBlurEffect::BlurSpreadSize);
    r.Field("BlurIterations", &RapidBlurEffect::BlurIterations);
}

Material* RapidBlurEffect::material() {
    if (!m_material && CurShader)
        m_material = std::make_shared<Material>(CurShader);
    return m_material.get();
}

void RapidBlurEffect::Start() {
    OnValidate();
    CurShader = Shader::Find(ShaderName);
}

void RapidBlurEffect::OnValidate() {
    ChangeValue = DownSampleNum;
    ChangeValue2 = BlurSpreadSize;
    ChangeValue3 = BlurIterations;
}

void RapidBlurEffect::Update() {
    // A field edited directly is overwritten here unless OnValidate has published it first.
    DownSampleNum = ChangeValue;
    BlurSpreadSize = ChangeValue2;
    BlurIterations = ChangeValue3;
}

void RapidBlurEffect::OnDisable() {
    // The next image builds a new material from CurShader.
    m_material.reset();
}

void RapidBlurEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
    m_lastPasses = 0;
    Material* mat = source ? material() : nullptr;
    if (!mat) {
        Graphics::Blit(source, destination);
        return;
    }
    // Shift counts wrap at 32, as integer shifts do; the settings keep it within 0..6 anyway.
    const int shift = DownSampleNum & 31;
    // With DownSampleNum 2 this is 0.25: a spread of 3 becomes 0.75, and a 1920-pixel width 480.
    const float m = 1.0f / static_cast<float>(1u << shift);
    mat->SetFloat("_DownSampleValue", BlurSpreadSize * m);
    source->SetFilterMode(FilterMode::Bilinear);
    const int w = std::max(1, source->width() >> shift);
    const int h = std::max(1, source->height() >> shift);
    RenderTexture* buffer = RenderTexture::GetTemporary(w, h, 0, source->format());
    buffer->SetFilterMode(FilterMode::Bilinear);
    Graphics::Blit(source, buffer, *mat, 0);
    ++m_lastPasses;
    for (int i = 0; i < BlurIterations; ++i) {
        mat->SetFloat("_DownSampleValue", BlurSpreadSize * m + static_cast<float>(i));
        for (int pass = 1; pass <= 2; ++pass) {
            // A pass cannot read the texture it writes, so each gets a fresh one and releases its
            // input; one buffer is left at the end.
            RenderTexture* next = RenderTexture::GetTemporary(w, h, 0, source->format());
            Graphics::Blit(buffer, next, *mat, pass);
            RenderTexture::ReleaseTemporary(buffer);
            buffer = next;
            ++m_lastPasses;
        }
    }
    Graphics::Blit(buffer, destination);
    RenderTexture::ReleaseTemporary(buffer);
}
