#pragma once
// Components that inherit this receive the release that ends a drag it took. Events go to the nearest object,
// from the one hit upwards, that has an active and enabled handler of the kind.

#include "platform/ui/PointerEventData.h"

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
