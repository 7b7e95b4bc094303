#pragma once
// Components that inherit this receive the release of a press it took, wherever the pointer is then. Events
// go to the nearest object, from the one hit upwards, that has an active and enabled handler of the kind.

#include "platform/ui/PointerEventData.h"

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
