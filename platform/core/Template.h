#pragma once
// An object template: a JSON tree of game objects under assets/ that can be instantiated any
// number of times. See docs/content.md for the format.

#include "platform/core/Asset.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

#include <memory>
#include <string>
#include <string_view>

class GameObject;
class Transform;
class Scene;

class Template final : public Asset {
public:
    ~Template() override;
    // Parses JSON text; on a syntax error returns null and reports it (with line and column).
    static std::shared_ptr<Template> Parse(std::string_view text, std::string_view fileForMessages);
    static std::shared_ptr<Template> LoadFile(const std::string& filePath, std::string_view fileForMessages);

    const std::string& file() const { return m_file; }
    // The parsed tree (a nlohmann::json), opaque outside the loader.
    const void* tree() const { return m_tree.get(); }

private:
    Template() = default;
    std::string m_file;
    std::shared_ptr<const void> m_tree;
};

// Builds a copy of the template: every object, component and field, with references inside it
// pointing into the new copy. Awake and OnEnable run once the whole copy is built.
GameObject* Instantiate(const std::shared_ptr<Template>& tpl, Transform* parent = nullptr,
                        bool worldPositionStays = false);
GameObject* Instantiate(const std::shared_ptr<Template>& tpl, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
// Loads "path" as a template and instantiates it; null (and a log line naming the path) when missing.
GameObject* InstantiatePath(std::string_view resourcePath, Transform* parent = nullptr);

// Builds the root objects of a scene file into scene (engine internal).
void BuildScene(const Template& source, Scene& scene);
