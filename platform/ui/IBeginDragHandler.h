#pragma once
// Components that inherit this receive the start of a drag, once the pointer moved past the drag threshold.
// Events go to the nearest object, from the one hit upwards, that has an active and enabled handler of the
// kind.

#include "platform/ui/PointerEventData.h"

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
