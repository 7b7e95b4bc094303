#pragma once
// A texture drawn whole (or a uv rect of it), without a sprite: render textures, photos.

#include "platform/ui/Graphic.h"

#include <memory>
#include <string>

class Texture;

class RawImage final : public Graphic {
public:
    std::string texture; // resource path, or a render texture's name as the renderer knows it
    Rect uvRect{0, 0, 1, 1};
    // Set from code: a texture made at run time (a camera's target), drawn instead of `texture`.
    std::shared_ptr<Texture> textureObject;

    void PopulateDrawList(UIDrawList& list, const UIDrawContext& ctx) const override;
    static void Reflect(Reflector& r);
};
