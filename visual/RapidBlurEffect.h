#pragma once
// A cheap full-screen blur on a camera: the image is downsampled and run through a few
// Gaussian passes of the shader "Camera/RapidBlurEffect". No shader, no blur.

#include "platform/render/ImageEffect.h"

#include <memory>
#include <string>

class Material;
class Reflector;
class Shader;

class RapidBlurEffect : public ImageEffect {
public:
    std::string ShaderName = "Camera/RapidBlurEffect";
    std::shared_ptr<Shader> CurShader;
    int DownSampleNum = 2;       // 0..6: the blur works at 1/2^n of the image in each axis
    float BlurSpreadSize = 3.0f; // 0..20: spacing of the blur's samples
    int BlurIterations = 3;      // 0..8

    // Shared by every instance, for tuning while the game runs.
    static inline int ChangeValue = 2;
    static inline float ChangeValue2 = 3.0f;
    static inline int ChangeValue3 = 3;

    Material* material();

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnRenderImage(RenderTexture* source, RenderTexture* destination) override;
    // The settings were edited (a tool or a test): mirror them into the shared values.
    void OnValidate();

    // Shader passes the last filtered image took, for tests: 1 + 2 * iterations.
    int lastPassCount() const { return m_lastPasses; }

    static void Reflect(Reflector& r);

private:
    std::shared_ptr<Material> m_material;
    int m_lastPasses = 0;
};
