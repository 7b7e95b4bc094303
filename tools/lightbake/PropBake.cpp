#include "tools/lightbake/PropBake.h"

#include "platform/core/Mesh.h"
#include "platform/core/MeshLoader.h"
#include "platform/math/Quaternion.h"
#include "platform/render/ImageFile.h"
#include "tools/lightbake/LightBaker.h"
#include "tools/lightbake/LightmapUnwrap.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

using json = nlohmann::json;

namespace {
bool ReadJson(const std::string& file, json& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + " cannot be read";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    out = json::parse(ss.str(), nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        error = file + " is not a JSON object";
        return false;
    }
    return true;
}

bool WriteText(const std::filesystem::path& path, const std::string& text, std::string& error) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        error = path.string() + " cannot be written";
        return false;
    }
    return true;
}

bool ReadColor(const json& theme, const char* key, Color& out) {
    return theme.contains(key) && theme[key].is_string() &&
           Color::FromHex(theme[key].get<std::string>(), out);
}
} // namespace

bool PropBake::Run(const std::string& listFile, const std::string& assetsDir, std::ostream& log,
                   std::string& error) {
    json list;
    if (!ReadJson(listFile, list, error))
        return false;
    const json rotation = list.value("sunRotation", json::array({50, -60, 0}));
    if (!rotation.is_array() || rotation.size() != 3) {
        error = listFile + ": sunRotation must be [x, y, z]";
        return false;
    }
    const Vector3 sunDirection =
        Quaternion::Euler(rotation[0].get<float>(), rotation[1].get<float>(), rotation[2].get<float>()) *
        Vector3::forward;
    const std::filesystem::path root(assetsDir);
    for (const json& prop : list.value("props", json::array())) {
        const std::string name = prop.value("name", std::string());
        const std::string meshPath = prop.value("mesh", std::string());
        const std::string themeName = prop.value("theme", std::string());
        if (name.empty() || meshPath.empty() || !list["themes"].contains(themeName)) {
            error = listFile + ": a prop needs a name, a mesh and a listed theme: " + prop.dump();
            return false;
        }
        const json& theme = list["themes"][themeName];
        LightBakeSettings settings;
        settings.size = prop.value("size", 64);
        settings.sunDirection = sunDirection;
        if (!ReadColor(theme, "sun", settings.sunColor) || !ReadColor(theme, "sky", settings.skyColor)) {
            error = listFile + ": theme " + themeName + " needs \"sun\" and \"sky\" colours";
            return false;
        }
        for (const json& glow : prop.value("glow", json::array())) {
            Color c;
            if (!glow.is_string() || !Color::FromHex(glow.get<std::string>(), c)) {
                error = listFile + ": " + name + ": glow colours are \"#RRGGBB\"";
                return false;
            }
            settings.glowColors.push_back(c);
        }
        settings.seed = static_cast<uint32_t>(std::hash<std::string>{}(name) | 1u);

        const std::string source = (root / (meshPath + ".mesh.json")).string();
        json doc;
        if (!ReadJson(source, doc, error))
            return false;
        doc.erase("uv2");
        const std::shared_ptr<Mesh> mesh = MeshLoader::FromJson(doc.dump(), source);
        if (!mesh || mesh->triangles.empty()) {
            error = source + " gives no mesh";
            return false;
        }
        if (!LightmapUnwrap::Unwrap(*mesh, settings.size, 1.5f, error)) {
            error = source + ": " + error;
            return false;
        }
        ImageRGBA image;
        LightBaker::Bake(*mesh, settings, image);

        json uv2 = json::array();
        for (const Vector2& t : mesh->uv2)
            uv2.push_back({std::round(t.x * 1e5f) / 1e5f, std::round(t.y * 1e5f) / 1e5f});
        doc["uv2"] = uv2;
        doc["comment"] = "Baked by ghostridge-lightbake from " + meshPath + "; do not edit.";
        const std::string baked = "Meshes/Props/Baked/" + name;
        if (!WriteText(root / (baked + ".mesh.json"), doc.dump() + "\n", error))
            return false;
        const std::filesystem::path png = root / ("Lightmaps/" + name + ".png");
        std::filesystem::create_directories(png.parent_path());
        if (!ImageFile::WritePNG(png.string(), image, &error))
            return false;
        const json tmpl = {
            {"comment", "A scenery prop with baked light, written by ghostridge-lightbake."},
            {"name", name},
            {"components", json::array({{{"type", "MeshFilter"}, {"mesh", baked}},
                                        {{"type", "MeshRenderer"},
                                         {"materials", json::array({"Materials/VertexColorLit"})}},
                                        {{"type", "PrefabLightmapData"},
                                         {"m_Renderers", json::array({{{"ref", ".#MeshRenderer"}}})},
                                         {"m_LightmapIndices", json::array({0})},
                                         {"m_LightmapOffsetScales", json::array({1, 1, 0, 0})},
                                         {"m_LightmapsColor", json::array({"Lightmaps/" + name})},
                                         {"_lightmapsDir", json::array({nullptr})}}})}};
        if (!WriteText(root / ("Props/" + name + ".json"), tmpl.dump(1) + "\n", error))
            return false;
        log << "baked " << name << ": " << mesh->triangles.size() / 3 << " triangles, " << settings.size
            << "x" << settings.size << " lightmap\n";
    }
    return true;
}
