/*
 * Builds one quad command per image, or none for a filled image with nothing to show. Sprite data
 * is copied in first, then the aspect fit shrinks the rectangles, and last the image type picks
 * the quad type and cuts linear fills. That order matters, because the fill has to cut the
 * rectangle the aspect fit left. The canvas and screen rectangles are changed by the same ratios,
 * so they keep describing the same area.
 */
#include "platform/ui/Image.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/ui/RectTransform.h"

void Image::SetNativeSize() {
    if (!sprite)
        return;
    if (RectTransform* rt = GetComponent<RectTransform>()) {
        // Scales against 100 pixels per unit: a sprite 200 pixels wide at 50 pixels per unit gets
        // k = 2 and a width of 400. Zero or negative values count as 100.
        const float k = 100.0f / (sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100.0f);
        rt->sizeDelta = Vector2(sprite->rect.width * k, sprite->rect.height * k);
    }
}

namespace {
// Keeps the part [from, from + amount) of a rect and its uv along one axis.
void CutAxis(Rect& r, Rect& uv, int axis, float amount, bool fromMax) {
    float& pos = axis == 0 ? r.x : r.y;
    float& size = axis == 0 ? r.width : r.height;
    float& uvPos = axis == 0 ? uv.x : uv.y;
    float& uvSize = axis == 0 ? uv.width : uv.height;
    if (fromMax) {
        // Moves the start before the size shrinks, as the shift needs the full size: 80 cut to
        // 0.25 moves by 60 and keeps 20.
        pos += size * (1 - amount);
        uvPos += uvSize * (1 - amount);
    }
    size *= amount;
    uvSize *= amount;
}
} // namespace

void Image::PopulateDrawList(UIDrawList& list, const UIDrawContext& ctx) const {
    const float amount = Mathf::Clamp01(fillAmount);
    if (type == ImageType::Filled && amount <= 0)
        return;
    UIDrawCommand& c = list.AddCommand(UIDrawCommandType::Quad, ctx);
    if (sprite) {
        c.texture = sprite->texture;
        c.uv = sprite->uv();
        c.border = sprite->border;
        c.borderPixelsPerUnit = (sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100.0f) / 100.0f;
    }
    if (preserveAspect && sprite && sprite->rect.width > 0 && sprite->rect.height > 0 && c.rect.height > 0) {
        const float spriteAspect = sprite->rect.width / sprite->rect.height;
        // The share of the overlong side that is kept: a square sprite in a 200 x 100 rectangle
        // gives 0.5, so the width becomes 100 and x moves by 50.
        const float k = c.rect.width / c.rect.height > spriteAspect
                            ? c.rect.height * spriteAspect / c.rect.width
                            : c.rect.width / spriteAspect / c.rect.height;
        // Fixed before the loop, because its first pass already changes c.rect.
        const bool wide = c.rect.width / c.rect.height > spriteAspect;
        for (Rect* r : {&c.rect, &c.screenRect}) {
            if (wide) {
                r->x += r->width * (1 - k) * 0.5f;
                r->width *= k;
            } else {
                r->y += r->height * (1 - k) * 0.5f;
                r->height *= k;
            }
        }
    }
    switch (type) {
    case ImageType::Simple:
        c.quadType = UIQuadType::Simple;
        break;
    case ImageType::Sliced:
        c.quadType =
            (c.border.x + c.border.y + c.border.z + c.border.w) > 0 ? UIQuadType::Sliced : UIQuadType::Simple;
        break;
    case ImageType::Tiled:
        c.quadType = UIQuadType::Tiled;
        break;
    case ImageType::Filled:
        if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
            const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
            Rect uv = c.uv;
            CutAxis(c.rect, uv, axis, amount, fillOrigin == 1);
            // The second cut works on a throwaway copy. Cutting the same uv twice would square the
            // amount, so a half fill would show a quarter of the sprite.
            Rect unusedUv = c.uv;
            CutAxis(c.screenRect, unusedUv, axis, amount, fillOrigin == 1);
            c.uv = uv;
            c.quadType = UIQuadType::Simple;
        } else {
            // A full radial fill needs no cutting, so it is drawn as a simple quad.
            c.quadType = amount >= 1 ? UIQuadType::Simple : UIQuadType::Filled;
            c.fillMethod = static_cast<int>(fillMethod);
            c.fillOrigin = fillOrigin;
            c.fillAmount = amount;
            c.fillClockwise = fillClockwise;
        }
        break;
    }
}

void Image::Reflect(Reflector& r) {
    r.Base("Graphic");
    r.Field("sprite", &Image::sprite);
    r.Field("type", &Image::type);
    // "type" names the component in a template entry, so templates set the image type by this name.
    r.Field("imageType", &Image::type);
    r.Field("fillMethod", &Image::fillMethod);
    r.Field("fillOrigin", &Image::fillOrigin);
    r.Field("fillAmount", &Image::fillAmount);
    r.Field("fillClockwise", &Image::fillClockwise);
    r.Field("preserveAspect", &Image::preserveAspect);
}
