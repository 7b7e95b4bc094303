/*
 * Changes sampler settings, raising the version only when a value really differs, so repeated
 * calls cause no update.
 */
#include "platform/render/Texture.h"

void Texture::SetFilterMode(FilterMode mode) {
    if (mode != m_filterMode) {
        m_filterMode = mode;
        ++m_samplerVersion;
    }
}

void Texture::SetWrapMode(TextureWrapMode mode) {
    if (mode != m_wrapMode) {
        m_wrapMode = mode;
        ++m_samplerVersion;
    }
}
