/*
 * Moves ownership of game objects in and out of a scene, keeping each object's scene pointer in
 * step with the list.
 */
#include "platform/core/Scene.h"

#include "platform/core/Transform.h"

#include <algorithm>

Scene::~Scene() = default;

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& go : m_objects)
        if (!go->transform()->parent())
            roots.push_back(go.get());
    return roots;
}

void Scene::Adopt(std::unique_ptr<GameObject> go) {
    go->m_scene = this;
    m_objects.push_back(std::move(go));
}

std::unique_ptr<GameObject> Scene::Release(GameObject* go) {
    auto it = std::find_if(m_objects.begin(), m_objects.end(), [go](const auto& p) { return p.get() == go; });
    if (it == m_objects.end())
        return nullptr;
    // Ownership moves out before the erase; erasing first would destroy the object. A null result
    // means this scene does not own it.
    std::unique_ptr<GameObject> out = std::move(*it);
    m_objects.erase(it);
    out->m_scene = nullptr;
    return out;
}
