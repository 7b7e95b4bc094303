/*
 * Keeps two stores for each event kind: reflected binding lists, picked by a switch, and
 * code-added listeners, held in an array indexed by the kind's value. An object counts as handling
 * a kind when either store has an entry for it.
 */
#include "platform/ui/PointerBindings.h"

#include "platform/core/Reflector.h"

const std::vector<MethodBinding>& PointerBindings::BindingsOf(PointerEventKind kind) const {
    switch (kind) {
    case PointerEventKind::Down:
        return down;
    case PointerEventKind::Up:
        return up;
    case PointerEventKind::Click:
        return click;
    case PointerEventKind::BeginDrag:
        return beginDrag;
    case PointerEventKind::Drag:
        return drag;
    case PointerEventKind::EndDrag:
        return endDrag;
    }
    return down;
}

void PointerBindings::AddListener(PointerEventKind kind, Listener listener) {
    // The enum value is the index, so the kinds must stay within 0 to 5, the six slots of
    // m_listeners.
    m_listeners[static_cast<size_t>(kind)].push_back(std::move(listener));
}

void PointerBindings::RemoveAllListeners() {
    for (auto& l : m_listeners)
        l.clear();
}

bool PointerBindings::Handles(PointerEventKind kind) const {
    return !BindingsOf(kind).empty() || !m_listeners[static_cast<size_t>(kind)].empty();
}

void PointerBindings::Dispatch(PointerEventKind kind, PointerEventData& eventData) {
    // Copies, as a bound method may change this component's lists.
    const std::vector<MethodBinding> bindings = BindingsOf(kind);
    for (const MethodBinding& b : bindings)
        b.Invoke();
    // Copied only after the bindings ran, so listeners they add or remove already count in this
    // dispatch, while changes made by a listener wait for the next one.
    const std::vector<Listener> listeners = m_listeners[static_cast<size_t>(kind)];
    for (const Listener& l : listeners)
        if (l)
            l(eventData);
}

void PointerBindings::Reflect(Reflector& r) {
    r.Field("down", &PointerBindings::down);
    r.Field("up", &PointerBindings::up);
    r.Field("click", &PointerBindings::click);
    r.Field("beginDrag", &PointerBindings::beginDrag);
    r.Field("drag", &PointerBindings::drag);
    r.Field("endDrag", &PointerBindings::endDrag);
}
