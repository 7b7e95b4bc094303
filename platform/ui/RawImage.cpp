/*
 * Emits one quad that carries both the texture name and the run-time texture.
 */
#include "platform/ui/RawImage.h"

#include "platform/core/Reflector.h"

void RawImage::PopulateDrawList(UIDrawList& list, const UIDrawContext& ctx) const {
    UIDrawCommand& c = list.AddCommand(UIDrawCommandType::Quad, ctx);
    c.texture = texture;
    // Passes a plain pointer, so the command does not keep the texture alive.
    c.textureObject = textureObject.get();
    c.uv = uvRect;
}

void RawImage::Reflect(Reflector& r) {
    r.Base("Graphic");
    r.Field("texture", &RawImage::texture);
    r.Field("uvRect", &RawImage::uvRect);
}
