#pragma once
// A loaded scene: owns its game objects (roots and descendants).

#include "platform/core/GameObject.h"

#include <memory>
#include <string>
#include <vector>

class Scene {
public:
    Scene(std::string name, int buildIndex) : m_name(std::move(name)), m_buildIndex(buildIndex) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return m_name; }
    int buildIndex() const { return m_buildIndex; }
    bool isLoaded() const { return m_loaded; }
    std::vector<GameObject*> GetRootGameObjects() const;
    size_t objectCount() const { return m_objects.size(); }
    // The scene file's "settings" object as JSON text (lighting, fog, sky): read by the renderer.
    const std::string& settingsJson() const { return m_settingsJson; }
    void SetSettingsJson(std::string json) { m_settingsJson = std::move(json); }

private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    void Adopt(std::unique_ptr<GameObject> go);
    std::unique_ptr<GameObject> Release(GameObject* go);

    std::string m_name;
    int m_buildIndex;
    bool m_loaded = true;
    std::string m_settingsJson = "{}";
    std::vector<std::unique_ptr<GameObject>> m_objects;
};
