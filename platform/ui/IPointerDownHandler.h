#pragma once
// Components that inherit this receive the press that starts on it. Events go to the nearest object, from the
// one hit upwards, that has an active and enabled handler of the kind.

#include "platform/ui/PointerEventData.h"

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
