/*
 * Chooses the stencil test that keeps an image out of its surrounding masks, leaving unmasked
 * images to the base class.
 */
#include "visual/OrnHoleImage.h"

#include "platform/core/Reflector.h"

UIStencilCompare OrnHoleImage::StencilCompare(int maskDepth, bool ownObjectHasMask) const {
    const int depth = maskable ? maskDepth : 0;
    if (depth == 0 || ownObjectHasMask)
        return Image::StencilCompare(maskDepth, ownObjectHasMask);
    return UIStencilCompare::NotEqual;
}

void OrnHoleImage::Reflect(Reflector& r) {
    r.Base("Image");
}
