/*
 * Gives a game object its components, its cached activity and the searches by type, name and tag.
 * Creation hands the new object to a scene before parenting it, and Attach gives each later
 * component its owner and type before the engine hears of it. Activity depends on the whole parent
 * chain, so it is cached against a hierarchy version shared by all objects. Component searches
 * stay within one object, its subtree or its ancestors, while the static finders walk the loaded
 * scenes through FindFirst.
 */
#include "platform/core/GameObject.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

// The transform goes straight into the component list, not through Attach, so no engine call
// happens here. The list owns it and m_transform only points at it.
GameObject::GameObject(std::string name) : Object(std::move(name)) {
    auto t = std::make_unique<Transform>();
    t->m_gameObject = this;
    m_transform = t.get();
    m_components.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    Engine* engine = Engine::Current();
    // Without a parent the engine must have an active scene, since the result is used unchecked.
    Scene* scene = parent ? parent->gameObject()->scene() : engine->activeScene();
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* go = owned.get();
    scene->Adopt(std::move(owned));
    if (parent)
        go->m_transform->SetParent(parent, false);
    return go;
}

// The first call always computes, because the cache starts at version 0 and the shared counter at
// 1. The recursion refreshes the ancestors' caches on its way up and stops at the first object
// switched off itself.
bool GameObject::activeInHierarchy() const {
    if (m_activeCacheVersion == s_hierarchyVersion)
        return m_activeCache;
    bool active = m_activeSelf;
    if (active)
        if (Transform* parent = m_transform->parent())
            active = parent->gameObject()->activeInHierarchy();
    m_activeCache = active;
    m_activeCacheVersion = s_hierarchyVersion;
    return active;
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active)
        return;
    m_activeSelf = active;
    // Must come before SyncActivation: with the old version, activeInHierarchy would still return
    // the answer from before the change.
    ++s_hierarchyVersion;
    Engine::Current()->SyncActivation(this);
}

Component* GameObject::AddComponent(std::string_view typeName) {
    const TypeInfo* info = ComponentRegistry::Find(typeName);
    if (!info || !info->create) {
        Debug::Log("AddComponent: no component type named '" + std::string(typeName) + "'");
        return nullptr;
    }
    return Attach(info->create());
}

Component* GameObject::Attach(std::unique_ptr<Component> component, bool wake) {
    Component* c = component.get();
    c->m_gameObject = this;
    c->m_type = ComponentRegistry::TypeOf(*c);
    // Owned by the object before the engine is told. The list may grow later without moving the
    // component, so c stays valid.
    m_components.push_back(std::move(component));
    ComponentsChanged();
    Engine* engine = Engine::Current();
    engine->OnComponentAdded(c);
    if (wake)
        engine->SyncComponent(c);
    return c;
}

void GameObject::RemoveComponent(Component* component) {
    for (auto it = m_components.begin(); it != m_components.end(); ++it)
        if (it->get() == component) {
            // Erasing destroys the component and invalidates the iterator, hence the immediate
            // return.
            m_components.erase(it);
            ComponentsChanged();
            return;
        }
}

Component* GameObject::GetComponent(std::string_view typeName) const {
    for (const auto& c : m_components) {
        if (c->isDestroying())
            continue;
        if (const TypeInfo* t = ComponentRegistry::TypeOf(*c); t && ComponentRegistry::IsA(*t, typeName))
            return c.get();
    }
    return nullptr;
}

Component* GameObject::FindComponent(ComponentMatch match) const {
    for (const auto& c : m_components)
        if (!c->isDestroying() && match(c.get()))
            return c.get();
    return nullptr;
}

Component* GameObject::FindComponentInChildren(ComponentMatch match, bool includeInactive) const {
    // An inactive object rules out its whole subtree, since nothing below it can be active.
    if (!includeInactive && !activeInHierarchy())
        return nullptr;
    if (Component* c = FindComponent(match))
        return c;
    for (Transform* child : m_transform->children())
        if (Component* c = child->gameObject()->FindComponentInChildren(match, includeInactive))
            return c;
    return nullptr;
}

// Appends to out without clearing it, each object's own components before those of its children.
void GameObject::CollectComponentsInChildren(ComponentMatch match, bool includeInactive,
                                             std::vector<Component*>& out) const {
    if (!includeInactive && !activeInHierarchy())
        return;
    for (const auto& c : m_components)
        if (!c->isDestroying() && match(c.get()))
            out.push_back(c.get());
    for (Transform* child : m_transform->children())
        child->gameObject()->CollectComponentsInChildren(match, includeInactive, out);
}

// Starts at this object itself and ignores activity.
Component* GameObject::FindComponentInParent(ComponentMatch match) const {
    for (const Transform* t = m_transform; t; t = t->parent())
        if (Component* c = t->gameObject()->FindComponent(match))
            return c;
    return nullptr;
}

namespace {
template <class Pred> GameObject* FindFirst(Pred pred) {
    for (Scene* s : Engine::Current()->loadedScenes())
        for (GameObject* root : s->GetRootGameObjects()) {
            // depth-first, parents before children, like the hierarchy reads
            std::vector<GameObject*> stack{root};
            while (!stack.empty()) {
                GameObject* g = stack.back();
                stack.pop_back();
                if (!g->isDestroying() && g->activeInHierarchy() && pred(g))
                    return g;
                const auto& kids = g->transform()->children();
                // Pushed in reverse so the first child is popped first: for children A and B the
                // stack gets B, then A, and A's whole subtree is visited before B.
                for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                    stack.push_back((*it)->gameObject());
            }
        }
    return nullptr;
}
} // namespace

GameObject* GameObject::Find(std::string_view name) {
    if (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    if (name.find('/') != std::string_view::npos) {
        // For "/Car/Body/Wheel" the leading slash is already gone, so slash is 3: "Car" must match
        // an object without a parent, and "Body/Wheel" is looked up below it.
        const auto slash = name.find('/');
        GameObject* root = FindFirst([&](GameObject* g) {
            return !g->transform()->parent() && g->name() == name.substr(0, slash);
        });
        if (!root)
            return nullptr;
        Transform* t = root->transform()->Find(name.substr(slash + 1));
        // FindFirst vouched only for the root, so the object at the end of the path needs its own
        // activity check.
        return t && t->gameObject()->activeInHierarchy() ? t->gameObject() : nullptr;
    }
    return FindFirst([&](GameObject* g) { return g->name() == name; });
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    return FindFirst([&](GameObject* g) { return g->m_tag == tag; });
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    FindFirst([&](GameObject* g) {
        if (g->m_tag == tag)
            out.push_back(g);
        // Refusing every match keeps FindFirst walking through all the scenes.
        return false;
    });
    return out;
}
