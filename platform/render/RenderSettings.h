#pragma once
// Per-scene lighting: ambient colour, linear distance fog and the sky gradient that cameras
// clearing to Skybox draw. Read from the "render" block of a scene's settings:
//   "settings": {"render": {"ambient": "#8899aa",
//                           "fog": {"color": "#c0d0e0", "start": 20, "end": 150},
//                           "sky": {"top": "#4a90d9", "bottom": "#cfe8ff"}}}
// Colours are "#RRGGBB[AA]" or [r, g, b(, a)]. No "fog" means no fog; no "sky" means Skybox
// cameras clear to their background colour. A scene without a "render" block may give
// "ambient" at the top level of its settings.

#include "platform/math/Color.h"

#include <string>

class Scene;

struct RenderSettings {
    Color ambientLight{0.4f, 0.4f, 0.4f, 1.0f};
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogStartDistance = 0.0f;
    float fogEndDistance = 300.0f;
    bool sky = false;
    Color skyTopColor{0.29f, 0.56f, 0.85f, 1.0f};
    Color skyBottomColor{0.81f, 0.91f, 1.0f, 1.0f};

    // Parses settings JSON text; content errors are reported against file, and the broken
    // fields keep their defaults.
    static RenderSettings Parse(const std::string& settingsJson, const std::string& file);
    // The active scene's settings, parsed again only when the scene or its text changes.
    static const RenderSettings& Active();
};
