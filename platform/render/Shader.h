#pragma once
// Shaders come from a fixed built-in set, looked up by name. A material names its shader;
// the backend compiles the set once. Headless runs know the same names, so content behaves
// alike with and without GL.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Draw order buckets: lower queues draw first; from Transparent on, back to front.
namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
} // namespace RenderQueue

// Ids of the built-in shaders, in table order; the backend indexes its programs by them.
enum class BuiltinShader {
    Lit,
    Unlit,
    VertexColor,
    Sprite,
    Particle,
    Text,
    BlitCopy,
    RapidBlur,
    PostProcess,
    ShadowCaster,
    ProjectorShadow,
    Water,
    Ghost,
    Count
};

class Shader {
public:
    // The built-in shader of that name; null (and one log line per name) when there is none.
    static std::shared_ptr<Shader> Find(std::string_view name);
    static std::shared_ptr<Shader> Get(BuiltinShader id);
    static const std::vector<std::string>& BuiltinNames();

    // Global shader keywords: switches every shader that has variants reads (the water's
    // "DEPTH_ON" / "DEPTH_OFF"). All off at start.
    static void EnableKeyword(std::string_view keyword);
    static void DisableKeyword(std::string_view keyword);
    static bool IsKeywordEnabled(std::string_view keyword);

    const std::string& name() const { return m_name; }
    BuiltinShader id() const { return m_id; }
    int passCount() const { return m_passCount; }
    int renderQueue() const { return m_renderQueue; }
    // Effect shaders draw full-screen passes in Graphics::Blit, never scene geometry.
    bool isEffect() const { return m_effect; }
    // The global keyword that switches this shader to its second variant ("" when it has one
    // variant only): the water's "DEPTH_ON".
    const std::string& variantKeyword() const { return m_variantKeyword; }

    Shader(std::string name, BuiltinShader id, int passCount, int renderQueue, bool effect,
           std::string variantKeyword = {})
        : m_name(std::move(name)), m_id(id), m_passCount(passCount), m_renderQueue(renderQueue),
          m_effect(effect), m_variantKeyword(std::move(variantKeyword)) {}

private:
    std::string m_name;
    BuiltinShader m_id;
    int m_passCount;
    int m_renderQueue;
    bool m_effect;
    std::string m_variantKeyword;
};
