/*
 * Each listed direction adds its offset to the rectangle's current anchored position, so shifts
 * add up and opposite directions cancel out.
 */
#include "visual/AdaptSafeArea.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SafeArea.h"

void AdaptSafeArea::Reflect(Reflector& r) {
    r.Field("adaptDirection", &AdaptSafeArea::adaptDirection);
}

void AdaptSafeArea::Start() {
    rectTransform = GetComponent<RectTransform>();
    RectTransform* rt = rectTransform.Get();
    if (!rt)
        return;
    const Rect safe = SafeArea::rect();
    for (int d : adaptDirection) {
        Vector2 offset;
        switch (static_cast<AdaptDirection>(d)) {
        // With safe.x = 44, LEFT moves the rectangle 44 units right and RIGHT moves it 44 left.
        case AdaptDirection::LEFT:
            offset = Vector2(safe.x, 0);
            break;
        case AdaptDirection::RIGHT:
            offset = Vector2(-safe.x, 0);
            break;
        case AdaptDirection::TOP:
            offset = Vector2(0, -safe.y);
            break;
        case AdaptDirection::BUTTOM:
            offset = Vector2(0, safe.y);
            break;
        default:
            // A number outside AdaptDirection is skipped and the next one is still applied.
            continue;
        }
        rt->anchoredPosition = rt->anchoredPosition + offset;
    }
}
