#pragma once
// A component: behaviour attached to a game object. The engine calls the lifecycle hooks at
// fixed points of each frame (see docs/architecture.md for the frame order).

#include "platform/core/Coroutine.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

#include <functional>
#include <string>
#include <vector>

class GameObject;
class Transform;
class Collider;
class RenderTexture;
class Reflector;

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return m_gameObject; }
    Transform* transform() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    // Enabled flag of the component itself; the hooks run only while the component is enabled
    // and its object is active in the hierarchy.
    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // For the template loader, which wakes whole trees once they are built.
    void SetEnabledWithoutNotify(bool enabled) { m_enabled = enabled; }
    bool isActiveAndEnabled() const;

    // The registered type name ("" for types never registered with the component registry).
    const std::string& typeName() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // Stepwise routines owned by this component. They stop when it is destroyed or its
    // object is deactivated.
    CoroutineId StartCoroutine(Coroutine routine);
    void StopCoroutine(CoroutineId id);
    void StopAllCoroutines();

    // Timed calls, cancelled by key or all at once. Times are scaled game time.
    void Invoke(std::string key, std::function<void()> call, float delay);
    void InvokeRepeating(std::string key, std::function<void()> call, float time, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(std::string_view key);
    bool IsInvoking(std::string_view key) const;

    // Lifecycle hooks; empty by default.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnRenderImage(RenderTexture* /*source*/, RenderTexture* /*destination*/) {}
    virtual void OnGUI() {}
    virtual void OnDrawGizmos() {}
    virtual void OnDrawGizmosSelected() {}

    // Components that are pure data (Transform) opt out of the per-frame dispatch lists.
    virtual bool receivesFrameCalls() const { return true; }

    static void Reflect(Reflector& r);

protected:
    Component();

private:
    friend class GameObject;
    friend class Engine;
    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enabledCalled = false; // OnEnable ran and OnDisable has not yet
    const struct TypeInfo* m_type = nullptr;
    size_t m_dispatchIndex = static_cast<size_t>(-1); // slot in the engine's dispatch list
    // Slots in the engine's FixedUpdate, Update and LateUpdate lists (-1: not in that list).
    size_t m_hookIndex[3] = {static_cast<size_t>(-1), static_cast<size_t>(-1), static_cast<size_t>(-1)};
};

// GameObject.h completes the template members above.
#include "platform/core/GameObject.h"
