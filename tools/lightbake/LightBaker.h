#pragma once
// Bakes the light on a prop into a lightmap through its second uv set: the sun with soft shadows
// from the prop's own faces (and the ground it stands on), and the sky's light scaled by how much
// of the sky each point sees (ambient occlusion), both by casting rays against the mesh. What
// the renderer's realtime Lit gives, ambient + sun × cos, with the shadows and occlusion added.
// Texels store light halved, so baked light may reach twice white.

#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

#include <cstdint>
#include <vector>

class Mesh;
struct ImageRGBA;

struct LightBakeSettings {
    int size = 64;                       // texels per side
    Vector3 sunDirection{0, -1, 0};      // the way the sun's light travels
    Color sunColor = Color::white;       // colour × intensity
    Color skyColor{0.4f, 0.4f, 0.4f, 1}; // the scene's ambient light
    float sunRadiusDegrees = 3.0f;       // how soft shadow edges are
    int sunSamples = 16;
    int skySamples = 64;
    bool ground = true;         // a ground plane at y = 0 under the prop casts and occludes
    float groundBounce = 0.35f; // what the ground sends back of the sky's light, seen from below
    uint32_t seed = 1;
    // Faces of these vertex colours give light of their own (a lamp's glass): they bake to full.
    std::vector<Color> glowColors;
};

class LightBaker {
public:
    LightBaker() = delete;
    // The mesh must have uv2 (LightmapUnwrap). The image is size × size, bottom row first.
    static void Bake(const Mesh& mesh, const LightBakeSettings& settings, ImageRGBA& out);
    // Light arriving at a point with that normal (the texels' value, before halving).
    static Color LightAt(const Mesh& mesh, const LightBakeSettings& settings, const Vector3& point,
                         const Vector3& normal, uint32_t& rng);
};
