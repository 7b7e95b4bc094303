#include "tools/editor/LevelDocument.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/OutsideFile.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

LevelDocument::LevelDocument() : m_root(std::make_unique<Json>(Json::object())) {}
LevelDocument::~LevelDocument() = default;
LevelDocument::LevelDocument(const LevelDocument& other) : m_root(std::make_unique<Json>(*other.m_root)) {}
LevelDocument& LevelDocument::operator=(const LevelDocument& other) {
    *m_root = *other.m_root;
    return *this;
}

Json& LevelDocument::root() {
    return *m_root;
}
const Json& LevelDocument::root() const {
    return *m_root;
}

bool LevelDocument::LoadText(const std::string& text, std::string* error) {
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        if (error) {
            try {
                const Json again = Json::parse(text);
                (void)again;
                *error = "the map is not a JSON object";
            } catch (const Json::parse_error& e) {
                *error = e.what();
            }
        }
        return false;
    }
    *m_root = std::move(parsed);
    return true;
}

bool LevelDocument::LoadFile(const std::string& path, std::string* error) {
    std::string text;
    std::string reason;
    if (OutsideFile::Read(path, OutsideFile::kContentBytes, &text, &reason) != OutsideFile::Status::Ok) {
        if (error)
            *error = path + ": cannot be read (" + reason + ")";
        return false;
    }
    if (!LoadText(text, &reason)) {
        if (error)
            *error = path + ": " + reason;
        return false;
    }
    return true;
}

std::string LevelDocument::Text() const {
    // The generator writes one-space indents, keeps UTF-8 and ends with a newline.
    return m_root->dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool LevelDocument::SaveFile(const std::string& path, std::string* error) const {
    return AtomicFile::Write(path, Text(), error);
}

Json* LevelDocument::Node(const std::vector<int>& path) {
    Json* node = m_root.get();
    for (int index : path) {
        auto children = node->find("children");
        if (children == node->end() || !children->is_array() || index < 0 ||
            index >= static_cast<int>(children->size()))
            return nullptr;
        node = &(*children)[static_cast<size_t>(index)];
    }
    return node;
}

Json* LevelDocument::ComponentEntry(Json& node, const std::string& type, int occurrence, bool create) {
    if (!node.contains("components") || !node["components"].is_array()) {
        if (!create)
            return nullptr;
        node["components"] = Json::array();
    }
    Json& list = node["components"];
    int seen = 0;
    for (Json& entry : list)
        if (entry.is_object() && entry.value("type", std::string()) == type && seen++ == occurrence)
            return &entry;
    if (!create)
        return nullptr;
    list.push_back(Json{{"type", type}});
    return &list.back();
}

std::string LevelDocument::NewLevelText(const std::string& name) {
    // The same shape scripts/gen-levels writes: a road of points 2 m apart, stars 1.6 m over
    // its top, the finish on it.
    constexpr double kHalfThick = 0.5;
    Json points = Json::array();
    for (int z = -10; z <= 130; z += 2)
        points.push_back(Json::array({0, 0.0, static_cast<double>(z)}));
    Json road = {
        {"name", "Road0"},
        {"layer", "Ground"},
        {"components", Json::array({
                           {{"type", "LineRenderer"},
                            {"useWorldSpace", false},
                            {"startWidth", 0.1},
                            {"endWidth", 0.1},
                            {"enabled", false},
                            {"positions", points}},
                           {{"type", "MeshFilter"}},
                           {{"type", "MeshRenderer"}, {"materials", Json::array({"Materials/Track"})}},
                           {{"type", "MeshCollider"}},
                           {{"type", "DrawCube"},
                            {"mat", "Materials/Track"},
                            {"cubeX", 1.6},
                            {"cubeY", kHalfThick},
                            {"lineRenderer", {{"ref", "Road0#LineRenderer"}}}},
                           {{"type", "MapLineConfig"}},
                       })}};
    Json children = Json::array({road});
    for (int i = 0; i < 3; ++i)
        children.push_back(
            {{"name", "Star" + std::to_string(i)},
             {"transform", {{"position", Json::array({0, kHalfThick + 1.6, 30.0 + 30.0 * i})}}},
             {"components", Json::array({{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 1.0}},
                                         {{"type", "StarCon"}}})}});
    children.push_back({{"name", "FinishPoint"},
                        {"transform", {{"position", Json::array({0, kHalfThick, 120.0})}}},
                        {"components", Json::array({{{"type", "BoxCollider"},
                                                     {"isTrigger", true},
                                                     {"size", Json::array({3, 6, 1})},
                                                     {"center", Json::array({0, 3, 0})}},
                                                    {{"type", "FinishPointCon"}}})}});
    Json map = {{"comment", "A new level, made in the level editor."},
                {"name", name},
                {"components", Json::array({{{"type", "MapInfo"},
                                             {"minZ", -10},
                                             {"maxZ", 130},
                                             {"minY", -2},
                                             {"maxY", 4},
                                             {"startPosition", Json::array({0, 1.4, 4})},
                                             {"levelTime", Json::array({40, 30, 25})}}})},
                {"children", children}};
    return map.dump(1, ' ', false) + "\n";
}
