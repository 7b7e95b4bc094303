#pragma once
// Template-bound pointer events, for objects that need more than a click: hold buttons bind
// "down" and "up", a drag strip binds "beginDrag", "drag" and "endDrag".
//   {"type": "PointerBindings",
//    "down": [{"target": "#HudController", "method": "OnThrottle", "arg": true}],
//    "up":   [{"target": "#HudController", "method": "OnThrottle", "arg": false}]}
// Bound methods take a constant argument; one that needs the pointer data reads
// UIModule::currentPointerEvent() during the call, or code adds a listener with the data.
// An object takes only the kinds it has bindings or listeners for, so a hold button inside a
// drag strip still lets the strip be dragged.

#include "platform/core/Component.h"
#include "platform/core/MethodBinding.h"
#include "platform/ui/PointerEventData.h"

#include <array>
#include <functional>
#include <vector>

class PointerBindings final : public Component {
public:
    std::vector<MethodBinding> down;
    std::vector<MethodBinding> up;
    std::vector<MethodBinding> click;
    std::vector<MethodBinding> beginDrag;
    std::vector<MethodBinding> drag;
    std::vector<MethodBinding> endDrag;

    using Listener = std::function<void(PointerEventData&)>;
    void AddListener(PointerEventKind kind, Listener listener);
    void RemoveAllListeners();

    bool Handles(PointerEventKind kind) const;
    // Runs the bindings of the kind, then the listeners.
    void Dispatch(PointerEventKind kind, PointerEventData& eventData);

    static void Reflect(Reflector& r);

private:
    const std::vector<MethodBinding>& BindingsOf(PointerEventKind kind) const;
    std::array<std::vector<Listener>, 6> m_listeners;
};
