/*
 * Passes a component's calls on to its game object or to the current engine, giving the component
 * itself as the owner of routines and timed calls. The tag and transform calls need the component
 * to be attached, and the routine and timer calls need a current engine, since those pointers are
 * used unchecked.
 */
#include "platform/core/Component.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

Component::Component() = default;
Component::~Component() = default;

Transform* Component::transform() const { return m_gameObject->transform(); }
const std::string& Component::tag() const { return m_gameObject->tag(); }
bool Component::CompareTag(std::string_view tag) const { return m_gameObject->CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    // The flag changes before both notifications, so code they run sees the new value. Without a
    // current engine only the hierarchy is notified.
    m_enabled = enabled;
    GameObject::HierarchyChanged(); // a component waiting for its Start may be due now
    if (Engine* e = Engine::Current())
        e->SyncComponent(this);
}

bool Component::isActiveAndEnabled() const {
    return m_enabled && !isDestroying() && m_gameObject && m_gameObject->activeInHierarchy();
}

const std::string& Component::typeName() const {
    // Static, so the returned reference stays valid for a component without a registered type.
    static const std::string none;
    return m_type ? m_type->name : none;
}

CoroutineId Component::StartCoroutine(Coroutine routine) {
    return Engine::Current()->StartCoroutine(this, std::move(routine));
}
void Component::StopCoroutine(CoroutineId id) { Engine::Current()->StopCoroutine(id); }
void Component::StopAllCoroutines() { Engine::Current()->StopCoroutines(this); }

void Component::Invoke(std::string key, std::function<void()> call, float delay) {
    // Shares the engine call with InvokeRepeating; -1 stands where that one passes its repeat
    // rate.
    Engine::Current()->Invoke(this, std::move(key), std::move(call), delay, -1);
}
void Component::InvokeRepeating(std::string key, std::function<void()> call, float time, float repeatRate) {
    Engine::Current()->Invoke(this, std::move(key), std::move(call), time, repeatRate);
}
void Component::CancelInvoke() { Engine::Current()->CancelInvoke(this, {}, true); }
void Component::CancelInvoke(std::string_view key) { Engine::Current()->CancelInvoke(this, key, false); }
bool Component::IsInvoking(std::string_view key) const { return Engine::Current()->IsInvoking(this, key); }

void Component::Reflect(Reflector& /*r*/) {}
