#pragma once
// Fades and switches off a whole subtree: alpha multiplies every graphic below, interactable
// false makes its buttons ignore clicks, blocksRaycasts false lets pointers fall through it.

#include "platform/core/Component.h"

class CanvasGroup final : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Stops the groups above from affecting this subtree.
    bool ignoreParentGroups = false;

    static void Reflect(Reflector& r);
};
