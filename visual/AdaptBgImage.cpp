/*
 * Compares the screen's width-to-height ratio with the picture's once, at start, and scales by the
 * quotient when it is above 1.
 */
#include "visual/AdaptBgImage.h"

#include "foundation/OrnGlobal.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"

void AdaptBgImage::Start() {
    const RectTransform* rt = GetComponent<RectTransform>();
    const OrnGlobal* global = OrnGlobal::Instance();
    if (!rt || !global)
        return;
    const Rect r = rt->rect();
    if (r.width <= 0 || r.height <= 0)
        return;
    // A 1600 by 900 picture on a 2:1 screen gives 2 / 1.78, about 1.125.
    const float k = global->screenWH / (r.width / r.height);
    if (k > 1)
        transform()->SetLocalScale(Vector3(k, k, k));
}
