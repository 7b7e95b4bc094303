#pragma once
// Base of every image the renderer samples: loaded or generated textures and render textures.

#include "platform/core/Asset.h"
#include "platform/render/GpuResource.h"

#include <cstdint>
#include <memory>

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp };

class Texture : public Asset {
public:
    virtual int width() const = 0;
    virtual int height() const = 0;

    FilterMode filterMode() const { return m_filterMode; }
    void SetFilterMode(FilterMode mode);
    TextureWrapMode wrapMode() const { return m_wrapMode; }
    void SetWrapMode(TextureWrapMode mode);
    // Changes with every filter or wrap change, so the backend knows to update its sampler state.
    uint32_t samplerVersion() const { return m_samplerVersion; }

    // The backend's object; created and replaced by the backend only.
    std::unique_ptr<GpuResource> native;

private:
    FilterMode m_filterMode = FilterMode::Bilinear;
    TextureWrapMode m_wrapMode = TextureWrapMode::Repeat;
    uint32_t m_samplerVersion = 1;
};
