#pragma once
// Components that inherit this receive every move of a drag it took (this interface also makes the object a
// drag target). Events go to the nearest object, from the one hit upwards, that has an active and enabled
// handler of the kind.

#include "platform/ui/PointerEventData.h"

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
