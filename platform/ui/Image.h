#pragma once
// A sprite (or a plain coloured rectangle when it has none), drawn simple, 9-sliced, tiled or
// filled. Horizontal and vertical fills are cut here; radial fills go to the renderer as they are.

#include "platform/ui/Graphic.h"
#include "platform/ui/UISprite.h"

#include <memory>

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

class Image : public Graphic {
public:
    std::shared_ptr<UISprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: the corner or edge to start at.
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    // Shrinks the drawn rect to the sprite's aspect, centred.
    bool preserveAspect = false;

    // sizeDelta = the sprite's size in canvas units.
    void SetNativeSize();

    void PopulateDrawList(UIDrawList& list, const UIDrawContext& ctx) const override;
    static void Reflect(Reflector& r);
};
