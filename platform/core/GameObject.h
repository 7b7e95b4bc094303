#pragma once
// A game object: a named node of a scene with a transform, components, a tag and a layer.
// Scenes own their objects; everything else holds them through Ref<GameObject>.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Scene;
class Transform;
struct TypeInfo;

class GameObject final : public Object {
public:
    ~GameObject() override;

    // Creates an empty, active object in the active scene (or under parent, in its scene).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

    Transform* transform() const { return m_transform; }
    Scene* scene() const { return m_scene; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    // For the template loader, which wakes whole trees once they are built.
    void SetActiveWithoutNotify(bool active) {
        m_activeSelf = active;
        ++s_hierarchyVersion;
    }
    // Bumped by every change of an active flag or a parent: cached activity is stale then.
    static void HierarchyChanged() { ++s_hierarchyVersion; }
    static uint64_t hierarchyVersion() { return s_hierarchyVersion; }
    // Bumped by every change of the hierarchy or of any object's set of components (added,
    // removed or marked for destruction): a component found by type earlier may be stale then.
    static void ComponentsChanged() { ++s_componentsVersion; }
    static uint64_t structureVersion() { return s_hierarchyVersion + s_componentsVersion; }

    const std::string& tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    int layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }

    template <class T> T* AddComponent() { return static_cast<T*>(Attach(std::make_unique<T>())); }
    // By registered type name; null (and a log line) when no such type is registered.
    Component* AddComponent(std::string_view typeName);

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    Component* GetComponent(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    // Finders over the loaded scenes (active objects only, like the classic engine API).
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    // Takes ownership of a component made elsewhere (the template loader); runs its Awake and
    // OnEnable when the object is active, unless wake is false (the loader wakes whole trees).
    Component* Attach(std::unique_ptr<Component> component, bool wake = true);

    using ComponentMatch = bool (*)(const Component*);
    Component* FindComponent(ComponentMatch match) const;
    Component* FindComponentInChildren(ComponentMatch match, bool includeInactive) const;
    void CollectComponentsInChildren(ComponentMatch match, bool includeInactive,
                                     std::vector<Component*>& out) const;
    Component* FindComponentInParent(ComponentMatch match) const;

private:
    friend class Engine;
    friend class Scene;
    friend class Transform;
    explicit GameObject(std::string name);
    void RemoveComponent(Component* component);

    Transform* m_transform = nullptr;
    Scene* m_scene = nullptr;
    std::vector<std::unique_ptr<Component>> m_components;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    // activeInHierarchy is asked for every component several times a frame: keep the answer
    // until the next change anywhere in the hierarchy.
    mutable uint64_t m_activeCacheVersion = 0;
    mutable bool m_activeCache = true;
    static inline uint64_t s_hierarchyVersion = 1;
    static inline uint64_t s_componentsVersion = 0;
};

template <class T> T* GameObject::GetComponent() const {
    return static_cast<T*>(FindComponent([](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }));
}

template <class T> std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : m_components)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !t->isDestroying())
            out.push_back(t);
    return out;
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    return static_cast<T*>(FindComponentInChildren(
        [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }, includeInactive));
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<Component*> found;
    CollectComponentsInChildren([](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; },
                                includeInactive, found);
    std::vector<T*> out;
    out.reserve(found.size());
    for (Component* c : found)
        out.push_back(static_cast<T*>(c));
    return out;
}

template <class T> T* GameObject::GetComponentInParent() const {
    return static_cast<T*>(
        FindComponentInParent([](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }));
}

template <class T> T* Component::GetComponent() const { return m_gameObject->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const {
    return m_gameObject->GetComponentInParent<T>();
}
