#pragma once
// An image the renderer draws into: a camera's target, an image effect's buffer, a projector's
// source. The GPU side is made on first use by the backend; headless runs only keep the sizes.

#include "platform/render/Texture.h"

#include <cstdint>
#include <memory>
#include <vector>

enum class RenderTextureFormat { ARGB32, ARGBHalf, Default = ARGB32 };

class RenderTexture final : public Texture {
public:
    // depthBits: 0 (no depth buffer), 16 or 24. Sizes below one pixel are clamped to one.
    RenderTexture(int width, int height, int depthBits = 24,
                  RenderTextureFormat format = RenderTextureFormat::Default);

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    int depth() const { return m_depth; }
    RenderTextureFormat format() const { return m_format; }
    // Changing the size or the depth recreates the GPU side on next use.
    void SetSize(int width, int height);
    void SetDepth(int depthBits);
    // Increases whenever the GPU side must be rebuilt.
    uint32_t layoutVersion() const { return m_layoutVersion; }
    // Drops the GPU side now (it comes back on next use).
    void Release() { native.reset(); }

    // Pooled buffers for image effects: released ones are handed out again for the same size,
    // depth and format; the renderer frees those that sat unused for a few frames.
    static RenderTexture* GetTemporary(int width, int height, int depthBits = 0,
                                       RenderTextureFormat format = RenderTextureFormat::Default);
    static void ReleaseTemporary(RenderTexture* texture);
    // Whether the graphics device can render depth into textures a shader samples; the GL device
    // says so when it starts (no device: no).
    static bool SupportsDepthTextures() { return s_supportsDepthTextures; }
    static void SetSupportsDepthTextures(bool supported) { s_supportsDepthTextures = supported; }
    // Called once a frame by the renderer.
    static void AgeTemporaries();
    static size_t temporaryCount();
    static size_t temporariesInUse();

private:
    static inline bool s_supportsDepthTextures = false;
    int m_width;
    int m_height;
    int m_depth;
    RenderTextureFormat m_format;
    uint32_t m_layoutVersion = 1;
};
