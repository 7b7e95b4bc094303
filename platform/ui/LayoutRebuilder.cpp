/*
 * Flattens the tree into one list with parents ahead of children, then reads it backwards to total
 * sizes and forwards to set them.
 */
#include "platform/ui/LayoutRebuilder.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/LayoutGroup.h"

void LayoutRebuilder::Collect(Transform& t) {
    GameObject* go = t.gameObject();
    if (!go->activeSelf() || go->isDestroying())
        return;
    // Fitters go in first so that, in the forward sweep, the group on the same object shares out a
    // size already fitted.
    for (const auto& c : go->components())
        if (auto* f = dynamic_cast<ContentSizeFitter*>(c.get()); f && f->enabled() && !f->isDestroying())
            m_controllers.push_back(f);
    for (const auto& c : go->components())
        if (auto* g = dynamic_cast<LayoutGroup*>(c.get()); g && g->enabled() && !g->isDestroying())
            m_controllers.push_back(g);
    for (Transform* child : t.children())
        Collect(*child);
}

void LayoutRebuilder::Rebuild(Transform& root) {
    m_controllers.clear();
    Collect(root);
    if (m_controllers.empty())
        return;
    for (Component* c : m_controllers)
        if (auto* g = dynamic_cast<LayoutGroup*>(c))
            g->GatherChildren();
    // Heights wait for both width sweeps because a wrapped text's height depends on the width it
    // was given.
    for (int axis = 0; axis < 2; ++axis) {
        // Backwards, so a group inside another has its totals ready when the outer one asks.
        for (size_t i = m_controllers.size(); i-- > 0;)
            if (auto* g = dynamic_cast<LayoutGroup*>(m_controllers[i]))
                g->CalculateLayout(axis);
        for (Component* c : m_controllers) {
            if (auto* f = dynamic_cast<ContentSizeFitter*>(c))
                f->SetLayout(axis);
            else if (auto* g = dynamic_cast<LayoutGroup*>(c))
                g->SetLayout(axis);
        }
    }
}
