/*
 * Reads the lighting block of a scene's settings and keeps the result for the active scene. Parse
 * starts from the defaults and lets ReadColor and ReadFloat overwrite single fields, so one bad
 * value costs only that field and a report. Active puts a one-entry cache in front of Parse, keyed
 * by the scene pointer and the settings text.
 */
#include "platform/render/RenderSettings.h"

#include "platform/core/ContentError.h"
#include "platform/core/ContentJson.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/StaticReset.h"

#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {
struct Cache {
    const Scene* scene = nullptr;
    std::string text;
    RenderSettings settings;
};
Cache& TheCache() {
    static Cache cache;
    return cache;
}
// Registered during static initialisation; when the reset runs it forgets the raw scene pointer
// along with the parsed settings.
[[maybe_unused]] const bool g_reset = (StaticReset::Register([] { TheCache() = Cache{}; }), true);

std::string Describe(const json& v) {
    return ContentJson::Describe(v);
}

// A missing key is no error and leaves out as it was. Array parts go through c first, so out
// changes only when each part is a number; alpha stays 1 when three are given, so [1, 0, 0]
// becomes (1, 0, 0, 1).
void ReadColor(const json& obj, const char* key, Color& out, const std::string& file,
               const std::string& path) {
    auto it = obj.find(key);
    if (it == obj.end())
        return;
    bool ok = false;
    if (it->is_string()) {
        ok = Color::FromHex(it->get<std::string>(), out);
    } else if (it->is_array() && (it->size() == 3 || it->size() == 4)) {
        float c[4] = {0, 0, 0, 1};
        ok = true;
        for (size_t i = 0; i < it->size(); ++i)
            ok = ok && ContentJson::Float((*it)[i], &c[i]);
        if (ok)
            out = Color(c[0], c[1], c[2], c[3]);
    }
    if (!ok)
        ContentError::Report(file, path + "." + key, "a colour (\"#RRGGBB\" or [r, g, b])", Describe(*it));
}

void ReadFloat(const json& obj, const char* key, float& out, const std::string& file,
               const std::string& path) {
    auto it = obj.find(key);
    if (it == obj.end())
        return;
    if (!ContentJson::Float(*it, &out))
        ContentError::Report(file, path + "." + key, "a number within \u00b11e9", Describe(*it));
}
} // namespace

RenderSettings RenderSettings::Parse(const std::string& settingsJson, const std::string& file) {
    RenderSettings s;
    const json root = ContentJson::Parse(settingsJson);
    if (root.is_discarded() || !root.is_object())
        return s;
    auto block = root.find("render");
    // Without the block only the ambient colour is looked for at the top level; a "fog" or "sky"
    // there is ignored.
    if (block == root.end()) {
        ReadColor(root, "ambient", s.ambientLight, file, ".settings");
        return s;
    }
    if (!block->is_object()) {
        ContentError::Report(file, ".settings.render", "an object", Describe(*block));
        return s;
    }
    const std::string path = ".settings.render";
    ReadColor(*block, "ambient", s.ambientLight, file, path);
    // An empty object still turns fog on, with the default colour and distances. Null counts as
    // absent and is not reported.
    if (auto fog = block->find("fog"); fog != block->end()) {
        if (fog->is_object()) {
            s.fog = true;
            ReadColor(*fog, "color", s.fogColor, file, path + ".fog");
            ReadFloat(*fog, "start", s.fogStartDistance, file, path + ".fog");
            ReadFloat(*fog, "end", s.fogEndDistance, file, path + ".fog");
            // Tests the values as they stand after reading, defaults included: "start": 400 alone
            // leaves the end at 300, so the error is reported and fog goes off. Equal distances
            // are refused too.
            if (s.fogEndDistance <= s.fogStartDistance) {
                ContentError::Report(file, path + ".fog.end", "a distance beyond fog.start",
                                     std::to_string(s.fogEndDistance));
                s.fog = false;
            }
        } else if (!fog->is_null()) {
            ContentError::Report(file, path + ".fog", "an object {\"color\", \"start\", \"end\"}",
                                 Describe(*fog));
        }
    }
    if (auto sky = block->find("sky"); sky != block->end()) {
        if (sky->is_object()) {
            s.sky = true;
            ReadColor(*sky, "top", s.skyTopColor, file, path + ".sky");
            ReadColor(*sky, "bottom", s.skyBottomColor, file, path + ".sky");
        } else if (!sky->is_null()) {
            ContentError::Report(file, path + ".sky", "an object {\"top\", \"bottom\"}", Describe(*sky));
        }
    }
    return s;
}

const RenderSettings& RenderSettings::Active() {
    Cache& c = TheCache();
    Engine* e = Engine::Current();
    const Scene* scene = e ? e->activeScene() : nullptr;
    if (!scene) {
        c = Cache{};
        return c.settings;
    }
    // Comparing the text as well catches settings edited within the same scene. A hit skips Parse,
    // so content errors are reported once per change and not on each call. The returned reference
    // points into the cache, so a later call can change what it shows.
    if (scene != c.scene || scene->settingsJson() != c.text) {
        c.scene = scene;
        c.text = scene->settingsJson();
        c.settings = Parse(c.text, "scene " + scene->name());
    }
    return c.settings;
}
