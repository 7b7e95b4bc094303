#pragma once
// A picture cut from a texture: the rectangle in texture pixels, the pivot as a fraction of
// that rectangle (0.5, 0.5 is the centre) and how many pixels make one world unit.
// A PNG loaded as a Sprite is the whole image, centred, at 100 pixels per unit.

#include "platform/core/Asset.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/render/Texture2D.h"

#include <memory>

class Sprite final : public Asset {
public:
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                          const Vector2& pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);

    const std::shared_ptr<Texture2D>& texture() const { return m_texture; }
    const Rect& rect() const { return m_rect; }
    const Vector2& pivot() const { return m_pivot; }
    float pixelsPerUnit() const { return m_pixelsPerUnit; }
    // Size in world units.
    Vector2 size() const { return {m_rect.width / m_pixelsPerUnit, m_rect.height / m_pixelsPerUnit}; }
    // The rectangle in texture coordinates (0..1).
    Rect uvRect() const;

private:
    std::shared_ptr<Texture2D> m_texture;
    Rect m_rect;
    Vector2 m_pivot{0.5f, 0.5f};
    float m_pixelsPerUnit = 100.0f;
};
