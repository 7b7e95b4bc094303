#pragma once
// An image drawn everywhere except inside the masks around it: the ordinary mask rule with the
// stencil comparison reversed (not-equal). Under an OrnHoleMask it makes a dimmed overlay with a
// hole the size of the mask's rectangle.

#include "platform/ui/Image.h"

class Reflector;

class OrnHoleImage : public Image {
public:
    UIStencilCompare StencilCompare(int maskDepth, bool ownObjectHasMask) const override;
    static void Reflect(Reflector& r);
};
