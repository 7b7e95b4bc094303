/*
 * Adds up frame time and destroys the owning object at the limit.
 */
#include "visual/destroyMe.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Time.h"

void destroyMe::Reflect(Reflector& r) {
    r.Field("deathtimer", &destroyMe::deathtimer);
}

void destroyMe::Update() {
    timer += Time::deltaTime();
    // The second test avoids a repeated Destroy call.
    if (timer >= deathtimer && !gameObject()->isDestroying())
        Destroy(gameObject());
}
