#pragma once
// Reflected field values as the map file spells them. A number that did not change keeps the
// file's own spelling ("0", "8.0"), and a changed one is written in the fewest digits that read
// back as the same float, so a saved map differs from the old one only where it was edited.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

class Component;
struct FieldInfo;
struct Vector3;

class FieldJson {
public:
    FieldJson() = delete;

    static nlohmann::ordered_json Number(float value, const nlohmann::ordered_json* old);
    static nlohmann::ordered_json Vector3Value(const Vector3& v, const nlohmann::ordered_json* old);
    static nlohmann::ordered_json Vector3List(const std::vector<Vector3>& points,
                                              const nlohmann::ordered_json* old);
    // The field's value; nothing for kinds the editor does not write (references, assets,
    // bindings), which keep what the file says.
    static std::optional<nlohmann::ordered_json> Read(Component& c, const FieldInfo& f,
                                                      const nlohmann::ordered_json* old);
};
