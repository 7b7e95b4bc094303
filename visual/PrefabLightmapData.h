#pragma once
// Re-attaches the light baked for a template when an instance of it is created: appends the
// template's lightmaps to the scene's list and points its renderers at them. Each instance adds
// its own copies. Templates list the renderers (m_Renderers), their indices into the template's
// maps (m_LightmapIndices) and scale-offsets (m_LightmapOffsetScales, four numbers each) in
// parallel; the maps are texture resource paths.

#include "platform/core/Component.h"
#include "platform/math/Vector4.h"
#include "visual/RendererInfo.h"

#include <memory>
#include <string>
#include <vector>

class Reflector;
class Texture2D;

class PrefabLightmapData : public Component {
public:
    std::vector<RendererInfo> m_RendererInfo;
    std::vector<std::shared_ptr<Texture2D>> m_LightmapsColor;
    std::vector<std::shared_ptr<Texture2D>> _lightmapsDir; // as long as m_LightmapsColor

    // Template form of m_RendererInfo, read when the component wakes.
    std::vector<Ref<Renderer>> m_Renderers;
    std::vector<int> m_LightmapIndices;
    std::vector<float> m_LightmapOffsetScales;

    static void ApplyRendererInfo(const std::vector<RendererInfo>& infos, int lightmapOffsetIndex);

    void Awake() override;
    static void Reflect(Reflector& r);
};
