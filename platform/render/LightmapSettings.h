#pragma once
// The scene's baked lightmaps: a list of colour maps with their directional maps, indexed by
// Renderer::lightmapIndex. A new scene starts with none; templates with baked light append
// their own (PrefabLightmapData).

#include <memory>
#include <vector>

class Texture2D;

struct LightmapData {
    std::shared_ptr<Texture2D> lightmapColor;
    std::shared_ptr<Texture2D> lightmapDir;
};

class LightmapSettings {
public:
    LightmapSettings() = delete;
    static const std::vector<LightmapData>& lightmaps();
    static void SetLightmaps(std::vector<LightmapData> maps);
};
