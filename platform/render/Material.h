#pragma once
// How a surface is drawn: a built-in shader by name, a colour, a main texture and named
// properties the shader reads ("_Color", "_MainTex" and shader-specific ones such as
// "_DownSampleValue" or "_ShadowTex"). Materials load from JSON under assets/:
//   {"shader": "Lit", "color": "#88aa55", "mainTexture": "Textures/Grass",
//    "floats": {"_Additive": 1}, "colors": {"_TintColor": "#ff000080"},
//    "vectors": {"_Params": [1, 2, 3, 4]}, "textures": {"_ShadowTex": "Textures/Blob"},
//    "renderQueue": 3000}

#include "platform/core/Asset.h"
#include "platform/math/Color.h"
#include "platform/math/Vector4.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Material final : public Asset {
public:
    // Unlit white until told otherwise.
    Material();
    // An unknown shader name is logged; the material then draws nothing (effects pass through).
    explicit Material(std::string_view shaderName);
    explicit Material(std::shared_ptr<Shader> shader);
    Material(const Material& other) = default;
    Material& operator=(const Material& other) = default;

    // Null when the name was unknown.
    const std::shared_ptr<Shader>& shader() const { return m_shader; }
    const std::string& shaderName() const { return m_shaderName; }
    void SetShader(std::shared_ptr<Shader> shader);
    void SetShader(std::string_view name);

    Color color = Color::white;
    std::shared_ptr<Texture> mainTexture;
    Vector4 mainTextureScaleOffset{1, 1, 0, 0}; // xy scale, zw offset

    // -1: the shader's queue.
    int renderQueue() const;
    void SetRenderQueue(int queue) { m_renderQueue = queue; }

    // "_Color" and "_MainTex" are the fields above.
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name, float fallback = 0.0f) const;
    void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
    void SetColor(std::string_view name, const Color& value);
    Color GetColor(std::string_view name, const Color& fallback = Color::white) const;
    void SetVector(std::string_view name, const Vector4& value);
    Vector4 GetVector(std::string_view name, const Vector4& fallback = {}) const;
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    bool HasProperty(std::string_view name) const;

    enum class PropertyKind { Float, Vector, Texture };
    struct Property {
        std::string name;
        PropertyKind kind = PropertyKind::Float;
        Vector4 value; // floats in x; colours as rgba
        std::shared_ptr<Texture> texture;
    };
    const std::vector<Property>& properties() const { return m_properties; }

    // Parses the JSON text of a material file. Content errors are reported against file and
    // the material keeps defaults for the broken fields; null only when the text is not JSON.
    static std::shared_ptr<Material> FromJson(const std::string& text, const std::string& file);

private:
    Property* Find(std::string_view name);
    const Property* Find(std::string_view name) const;
    Property& Slot(std::string_view name, PropertyKind kind);

    std::shared_ptr<Shader> m_shader;
    std::string m_shaderName;
    int m_renderQueue = -1;
    std::vector<Property> m_properties;
};
