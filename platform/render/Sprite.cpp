/*
 * Cuts sprites from textures and converts their pixel rectangle to texture coordinates; Create
 * turns a null texture away because uvRect() dereferences it.
 */
#include "platform/render/Sprite.h"

#include <algorithm>

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                       const Vector2& pivot, float pixelsPerUnit) {
    if (!texture)
        return nullptr;
    auto s = std::make_shared<Sprite>();
    s->m_texture = std::move(texture);
    s->m_rect = rect;
    s->m_pivot = pivot;
    // size() divides by this, so zero or less becomes 100.
    s->m_pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    return s;
}

Rect Sprite::uvRect() const {
    const float w = static_cast<float>(std::max(m_texture->width(), 1));
    const float h = static_cast<float>(std::max(m_texture->height(), 1));
    // In a texture 256 wide, x 64 and width 32 become 0.25 and 0.125.
    return {m_rect.x / w, m_rect.y / h, m_rect.width / w, m_rect.height / h};
}
