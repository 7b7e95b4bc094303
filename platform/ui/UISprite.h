#pragma once
// A sprite: a rectangle of a texture with an optional 9-slice border. Loaded by resource path
// either from a PNG (the whole texture) or from a "NAME.sprite.json" descriptor that cuts it from
// an atlas:
//   {"texture": "UI/Atlas", "rect": [x, y, w, h], "border": [left, bottom, right, top],
//    "pixelsPerUnit": 100}
// rect and border are in texture pixels with y up from the bottom row; rect defaults to the
// whole texture. The UI never decodes the image; it reads the PNG header for its size.

#include "platform/core/Asset.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector4.h"

#include <memory>
#include <string>

class UISprite final : public Asset {
public:
    std::string texture; // resource path of the texture
    Vector2 textureSize; // pixels; zero when unknown
    Rect rect;           // pixels inside the texture
    Vector4 border;      // left, bottom, right, top, in pixels
    float pixelsPerUnit = 100.0f;

    // The rect as 0..1 texture coordinates (the whole texture when the size is unknown).
    Rect uv() const;

    // A sprite covering a whole texture whose size is known.
    static std::shared_ptr<UISprite> FromTexture(std::string texturePath, Vector2 size);
    // Registers the loader with Resources (idempotent).
    static void RegisterLoader();
    // Width and height from a PNG file's header; false when it is not a readable PNG.
    static bool ReadPngSize(const std::string& filePath, Vector2& size);
};
