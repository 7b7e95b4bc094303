#pragma once
// Components that inherit this receive a press and release both over it. Events go to the nearest object,
// from the one hit upwards, that has an active and enabled handler of the kind.

#include "platform/ui/PointerEventData.h"

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
