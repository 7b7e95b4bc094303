/*
 * Keeps one process-wide table of tags, 32 layer names and a 32-by-32 collision matrix, and
 * answers lookups from it. Loading first writes the built-in values and then lays the JSON file
 * over them, so a file needs to hold only its differences. Layer names resolve through the same
 * table the loader fills, which is why names are read before the collision pairs that use them.
 * The table has no lock.
 */
#include "platform/core/ProjectSettings.h"

#include "platform/core/ContentError.h"
#include "platform/core/ContentJson.h"
#include "platform/core/OutsideFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using json = nlohmann::json;

namespace {
struct Settings {
    std::vector<std::string> tags;
    std::array<std::string, 32> layers;
    // Row i is layer i's mask: bit j is set when i and j collide. SetLayersCollide writes both
    // halves, which keeps the matrix symmetric.
    std::array<uint32_t, 32> collide;
};

Settings& S() {
    static Settings s = [] {
        Settings d;
        return d;
    }();
    return s;
}

void Defaults(Settings& s) {
    s.tags = {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController"};
    s.layers = {};
    // Slots not named here, such as 3, stay empty, which means unnamed.
    s.layers[0] = "Default";
    s.layers[1] = "TransparentFX";
    s.layers[2] = "Ignore Raycast";
    s.layers[4] = "Water";
    s.layers[5] = "UI";
    s.collide.fill(0xFFFFFFFFu);
}

bool ValidLayer(int l) { return l >= 0 && l < 32; }
} // namespace

void ProjectSettings::Reset() { Defaults(S()); }

bool ProjectSettings::Load(const std::string& filePath) {
    Settings& s = S();
    // Runs before the file is read, so a missing or malformed file still leaves the built-in
    // values in place, and nothing from an earlier load survives.
    Defaults(s);
    const std::string shown = "ProjectSettings.json";
    std::string text;
    if (!OutsideFile::ReadContent(filePath, shown, OutsideFile::kContentBytes, &text))
        return false;
    json doc = ContentJson::Parse(text);
    if (doc.is_discarded() || !doc.is_object()) {
        ContentError::ReportMessage(shown, "is not a valid JSON object; using built-in tags and layers");
        return false;
    }
    if (auto t = doc.find("tags"); t != doc.end() && t->is_array()) {
        // Tags are added to the built-in ones. IsTag searches the growing list, so a repeat of a
        // built-in or earlier tag is dropped.
        for (const json& tag : *t)
            if (tag.is_string() && !IsTag(tag.get<std::string>()))
                s.tags.push_back(tag.get<std::string>());
    }
    if (auto l = doc.find("layers"); l != doc.end() && l->is_object()) {
        for (auto it = l->begin(); it != l->end(); ++it) {
            const int index = std::atoi(it.key().c_str());
            if (!ValidLayer(index) || !it.value().is_string())
                ContentError::Report(shown, "layers." + it.key(), "a layer number 0..31 naming a string",
                                     ContentJson::Describe(it.value()));
            else
                s.layers[static_cast<size_t>(index)] = it.value().get<std::string>();
        }
    }
    // "ignoreCollisions": [["CarBoom", "Role"], ...] pairs of layer names that never collide.
    if (auto ig = doc.find("ignoreCollisions"); ig != doc.end() && ig->is_array()) {
        for (size_t i = 0; i < ig->size(); ++i) {
            const json& pair = (*ig)[i];
            // -1 stays in place when the entry is malformed, so bad shapes and unknown names share
            // one error path. A bad entry is skipped and Load still returns true.
            int a = -1, b = -1;
            if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string()) {
                a = LayerMask::NameToLayer(pair[0].get<std::string>());
                b = LayerMask::NameToLayer(pair[1].get<std::string>());
            }
            if (a < 0 || b < 0)
                ContentError::Report(shown, "ignoreCollisions[" + std::to_string(i) + "]",
                                     "a pair of layer names", ContentJson::Describe(pair));
            else
                SetLayersCollide(a, b, false);
        }
    }
    return true;
}

const std::vector<std::string>& ProjectSettings::tags() { return S().tags; }

bool ProjectSettings::IsTag(std::string_view tag) {
    const auto& t = S().tags;
    return std::find(t.begin(), t.end(), tag) != t.end();
}

const std::string& ProjectSettings::LayerName(int layer) {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string none;
    return ValidLayer(layer) ? S().layers[static_cast<size_t>(layer)] : none;
}

bool ProjectSettings::LayersCollide(int a, int b) {
    if (!ValidLayer(a) || !ValidLayer(b))
        return false;
    return (S().collide[static_cast<size_t>(a)] >> b) & 1u;
}

void ProjectSettings::SetLayersCollide(int a, int b, bool collide) {
    if (!ValidLayer(a) || !ValidLayer(b))
        return;
    auto& c = S().collide;
    if (collide) {
        c[static_cast<size_t>(a)] |= 1u << b;
        // Both rows change together. Separating layers 0 and 4 from the defaults leaves row 0 as
        // 0xFFFFFFEF and row 4 as 0xFFFFFFFE.
        c[static_cast<size_t>(b)] |= 1u << a;
    } else {
        c[static_cast<size_t>(a)] &= ~(1u << b);
        c[static_cast<size_t>(b)] &= ~(1u << a);
    }
}

uint32_t ProjectSettings::CollisionMask(int layer) {
    return ValidLayer(layer) ? S().collide[static_cast<size_t>(layer)] : 0u;
}

int LayerMask::NameToLayer(std::string_view name) {
    // Without this test an empty name would match the first unnamed slot. If two layers share a
    // name, the lowest index wins.
    if (name.empty())
        return -1;
    for (int i = 0; i < 32; ++i)
        if (ProjectSettings::LayerName(i) == name)
            return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) { return ProjectSettings::LayerName(layer); }

uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    // Unknown names add no bit. With the built-in layers, "Water" (4) and "UI" (5) give 0x30.
    uint32_t mask = 0;
    for (std::string_view n : names)
        if (const int l = NameToLayer(n); l >= 0)
            mask |= 1u << l;
    return mask;
}
