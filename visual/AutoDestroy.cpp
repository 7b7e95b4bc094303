/*
 * Start schedules a single call, lifetime seconds ahead, that destroys the whole object and not
 * just this component.
 */
#include "visual/AutoDestroy.h"

#include "platform/core/Engine.h"
#include "platform/core/Reflector.h"

void AutoDestroy::Reflect(Reflector& r) {
    r.Field("lifetime", &AutoDestroy::lifetime);
}

void AutoDestroy::Start() {
    Invoke(
        "Expire", [this] { Expire(); }, lifetime);
}

void AutoDestroy::Expire() {
    Destroy(gameObject());
}
