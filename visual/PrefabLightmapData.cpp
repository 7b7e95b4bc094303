/*
 * Adds the component's lightmaps to the global list and points its renderers at them. Awake joins
 * the parallel reflected arrays into one RendererInfo per renderer, then appends the maps behind
 * those already set and shifts the indices to match.
 */
#include "visual/PrefabLightmapData.h"

#include "platform/core/Reflector.h"
#include "platform/render/LightmapSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"

void PrefabLightmapData::Reflect(Reflector& r) {
    r.Field("m_Renderers", &PrefabLightmapData::m_Renderers);
    r.Field("m_LightmapIndices", &PrefabLightmapData::m_LightmapIndices);
    r.Field("m_LightmapOffsetScales", &PrefabLightmapData::m_LightmapOffsetScales);
    r.Field("m_LightmapsColor", &PrefabLightmapData::m_LightmapsColor);
    r.Field("_lightmapsDir", &PrefabLightmapData::_lightmapsDir);
}

void PrefabLightmapData::ApplyRendererInfo(const std::vector<RendererInfo>& infos, int lightmapOffsetIndex) {
    for (const RendererInfo& info : infos) {
        Renderer* renderer = info.renderer.Get();
        // A renderer that no longer exists is skipped.
        if (!renderer)
            continue;
        renderer->lightmapIndex = info.lightmapIndex + lightmapOffsetIndex;
        renderer->lightmapScaleOffset = info.lightmapOffsetScale;
    }
}

void PrefabLightmapData::Awake() {
    for (size_t i = 0; i < m_Renderers.size(); ++i) {
        RendererInfo info;
        info.renderer = m_Renderers[i];
        // The arrays may be shorter than m_Renderers: a missing index becomes 0.
        info.lightmapIndex = i < m_LightmapIndices.size() ? m_LightmapIndices[i] : 0;
        // Four floats per renderer: renderer 2 reads elements 8 to 11, so 12 must be there;
        // otherwise the default stays.
        if (m_LightmapOffsetScales.size() >= (i + 1) * 4)
            info.lightmapOffsetScale =
                Vector4(m_LightmapOffsetScales[i * 4], m_LightmapOffsetScales[i * 4 + 1],
                        m_LightmapOffsetScales[i * 4 + 2], m_LightmapOffsetScales[i * 4 + 3]);
        m_RendererInfo.push_back(info);
    }
    if (m_RendererInfo.empty())
        return;
    std::vector<LightmapData> maps = LightmapSettings::lightmaps();
    // Counted before the append: with 3 maps already set, a stored index of 1 becomes 4.
    const int n = static_cast<int>(maps.size());
    for (size_t i = 0; i < m_LightmapsColor.size(); ++i)
        maps.push_back({m_LightmapsColor[i], i < _lightmapsDir.size() ? _lightmapsDir[i] : nullptr});
    ApplyRendererInfo(m_RendererInfo, n);
    LightmapSettings::SetLightmaps(std::move(maps));
}
