#pragma once
// The one installed backend of a service interface, by its owning pointer type
// (ServiceSlot<std::unique_ptr<GameServices>>()). It is emptied with the engine's other statics,
// so no test ever sees the backend an earlier test installed.

#include "platform/core/StaticReset.h"

template <class Pointer> Pointer& ServiceSlot() {
    static Pointer slot;
    static const bool registered = [] {
        StaticReset::Register([] { ServiceSlot<Pointer>().reset(); });
        return true;
    }();
    (void)registered;
    return slot;
}
