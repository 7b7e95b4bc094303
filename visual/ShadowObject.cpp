/*
 * Posts its game object from Start under the event that ShadowProjector::OnShadowObject is
 * subscribed to.
 */
#include "visual/ShadowObject.h"

#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "platform/core/Reflector.h"

void ShadowObject::Start() {
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_ShadowObject, Ref<GameObject>(gameObject()));
}

void ShadowObject::Reflect(Reflector&) {}
