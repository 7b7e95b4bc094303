/*
 * Gives the Reflector names for the group's four settings, and holds no other behaviour.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/Reflector.h"

void CanvasGroup::Reflect(Reflector& r) {
    r.Field("alpha", &CanvasGroup::alpha);
    r.Field("interactable", &CanvasGroup::interactable);
    r.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    r.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}
