/*
 * Holds a shader and named property values, and builds materials from JSON. Setters store through
 * Slot, which finds or adds the entry for a name; getters look it up with Find and return a
 * fallback, or null for textures, when the name is absent or its kind does not fit. SetColor sends
 * "_Color" to the color member and SetTexture sends "_MainTex" to mainTexture. FromJson starts
 * from the default Unlit material and applies the sections in order through the same setters,
 * reporting bad entries and carrying on.
 */
#include "platform/render/Material.h"

#include "platform/core/ContentError.h"
#include "platform/core/ContentJson.h"
#include "platform/core/Resources.h"
#include "platform/render/Texture2D.h"

#include <nlohmann/json.hpp>

using json = nlohmann::json;

Material::Material() : Material(Shader::Get(BuiltinShader::Unlit)) {}

Material::Material(std::string_view shaderName) {
    SetShader(shaderName);
}

Material::Material(std::shared_ptr<Shader> shader) {
    SetShader(std::move(shader));
}

void Material::SetShader(std::shared_ptr<Shader> shader) {
    // The name is read before the pointer is moved away; a null shader leaves it empty.
    m_shaderName = shader ? shader->name() : std::string();
    m_shader = std::move(shader);
}

void Material::SetShader(std::string_view name) {
    // The name is kept even when no shader is found, and m_shader is then null.
    m_shaderName = std::string(name);
    m_shader = Shader::Find(name);
}

int Material::renderQueue() const {
    // A negative value means the material sets no queue of its own; the shader's queue comes next,
    // then Geometry.
    if (m_renderQueue >= 0)
        return m_renderQueue;
    return m_shader ? m_shader->renderQueue() : RenderQueue::Geometry;
}

// The pointer leads into the m_properties vector, so it is good only until another property is
// added.
Material::Property* Material::Find(std::string_view name) {
    for (Property& p : m_properties)
        if (p.name == name)
            return &p;
    return nullptr;
}

const Material::Property* Material::Find(std::string_view name) const {
    for (const Property& p : m_properties)
        if (p.name == name)
            return &p;
    return nullptr;
}

// A name has one entry whatever its kind, and the last setter decides the kind: SetFloat after
// SetTexture turns the entry into a Float, and GetTexture then returns null. The reference is good
// only until another property is added.
Material::Property& Material::Slot(std::string_view name, PropertyKind kind) {
    Property* p = Find(name);
    if (!p) {
        m_properties.push_back({std::string(name), kind, {}, nullptr});
        p = &m_properties.back();
    }
    p->kind = kind;
    return *p;
}

void Material::SetFloat(std::string_view name, float value) {
    // The number sits in x with zeros after it, so GetVector on a float of 2 returns (2, 0, 0, 0).
    Slot(name, PropertyKind::Float).value = {value, 0, 0, 0};
}

float Material::GetFloat(std::string_view name, float fallback) const {
    const Property* p = Find(name);
    // A vector or colour entry also answers, with its first component.
    return p && p->kind != PropertyKind::Texture ? p->value.x : fallback;
}

void Material::SetColor(std::string_view name, const Color& value) {
    if (name == "_Color") {
        color = value;
        return;
    }
    // Colours are stored as vectors, so GetVector reads them too.
    Slot(name, PropertyKind::Vector).value = {value.r, value.g, value.b, value.a};
}

Color Material::GetColor(std::string_view name, const Color& fallback) const {
    if (name == "_Color")
        return color;
    const Property* p = Find(name);
    // Stricter than GetVector: a Float entry gives the fallback, not a colour with zero alpha.
    return p && p->kind == PropertyKind::Vector ? Color(p->value.x, p->value.y, p->value.z, p->value.w)
                                                : fallback;
}

void Material::SetVector(std::string_view name, const Vector4& value) {
    Slot(name, PropertyKind::Vector).value = value;
}

Vector4 Material::GetVector(std::string_view name, const Vector4& fallback) const {
    if (name == "_Color")
        return {color.r, color.g, color.b, color.a};
    const Property* p = Find(name);
    return p && p->kind != PropertyKind::Texture ? p->value : fallback;
}

void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    if (name == "_MainTex") {
        mainTexture = std::move(texture);
        return;
    }
    Slot(name, PropertyKind::Texture).texture = std::move(texture);
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
    if (name == "_MainTex")
        return mainTexture;
    const Property* p = Find(name);
    return p && p->kind == PropertyKind::Texture ? p->texture : nullptr;
}

// The two built-in names count as present even when no texture is set.
bool Material::HasProperty(std::string_view name) const {
    return name == "_Color" || name == "_MainTex" || Find(name) != nullptr;
}

namespace {
std::string Describe(const json& v) {
    return ContentJson::Describe(v);
}

bool ReadColor(const json& v, Color& out) {
    if (v.is_string())
        return Color::FromHex(v.get<std::string>(), out);
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        // Alpha starts at 1 for arrays of three: [1, 0.5, 0] becomes (1, 0.5, 0, 1). `out` is
        // written only after every number has been read, so a bad array leaves it unchanged.
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < v.size(); ++i)
            if (!ContentJson::Float(v[i], &c[i]))
                return false;
        out = Color(c[0], c[1], c[2], c[3]);
        return true;
    }
    return false;
}

bool ReadVector(const json& v, Vector4& out) {
    if (!v.is_array() || v.size() < 1 || v.size() > 4)
        return false;
    // Components left out stay 0: [2, 3] becomes (2, 3, 0, 0).
    float c[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < v.size(); ++i)
        if (!ContentJson::Float(v[i], &c[i]))
            return false;
    out = Vector4(c[0], c[1], c[2], c[3]);
    return true;
}

// Reports its own failures, so callers need only handle null.
std::shared_ptr<Texture> LoadTexture(const json& v, const std::string& file, const std::string& path) {
    if (!v.is_string()) {
        ContentError::Report(file, path, "a texture resource path", Describe(v));
        return nullptr;
    }
    auto tex = Resources::TryLoad<Texture2D>(v.get<std::string>());
    if (!tex)
        ContentError::Report(file, path, "an existing texture", Describe(v));
    return tex;
}
} // namespace

std::shared_ptr<Material> Material::FromJson(const std::string& text, const std::string& file) {
    std::string syntax;
    json root = ContentJson::Parse(text, &syntax);
    if (root.is_discarded() || !root.is_object()) {
        ContentError::ReportMessage(file, "not a JSON object; a material needs {\"shader\": ...}" +
                                              (syntax.empty() ? std::string() : " (" + syntax + ")"));
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    if (auto it = root.find("shader"); it != root.end()) {
        // The name is looked up first because SetShader would accept an unknown one and leave the
        // material without a shader; this way it keeps Unlit.
        if (it->is_string() && Shader::Find(it->get<std::string>()))
            m->SetShader(it->get<std::string>());
        else
            ContentError::Report(file, ".shader", "one of the built-in shader names", Describe(*it));
    }
    if (auto it = root.find("color"); it != root.end() && !ReadColor(*it, m->color))
        ContentError::Report(file, ".color", "a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a])",
                             Describe(*it));
    if (auto it = root.find("mainTexture"); it != root.end())
        m->mainTexture = LoadTexture(*it, file, ".mainTexture");
    if (auto it = root.find("renderQueue"); it != root.end()) {
        double queue = 0;
        // The integer test refuses 2000.0 as well as text. As the range starts at 0, a file cannot
        // ask for the negative value that means "not set".
        if (it->is_number_integer() && ContentJson::NumberWithin(*it, 0, 10000, &queue))
            m->SetRenderQueue(static_cast<int>(queue));
        else
            ContentError::Report(file, ".renderQueue", "a whole number 0..10000", Describe(*it));
    }
    // Runs `read` on each entry of one optional section. A missing section is no error, one of the
    // wrong type is reported and skipped, and a bad entry does not stop the others. Paths in
    // reports look like ".floats._Name".
    auto section = [&](const char* key, auto read) {
        auto it = root.find(key);
        if (it == root.end())
            return;
        if (!it->is_object()) {
            ContentError::Report(file, std::string(".") + key, "an object of named properties",
                                 Describe(*it));
            return;
        }
        for (auto p = it->begin(); p != it->end(); ++p)
            read(p.key(), p.value(), std::string(".") + key + "." + p.key());
    };
    section("floats", [&](const std::string& name, const json& v, const std::string& path) {
        float f = 0;
        if (ContentJson::Float(v, &f))
            m->SetFloat(name, f);
        else
            ContentError::Report(file, path, "a number within \u00b11e9", Describe(v));
    });
    // Runs after the top-level "color", so a "_Color" entry here replaces it.
    section("colors", [&](const std::string& name, const json& v, const std::string& path) {
        Color c;
        if (ReadColor(v, c))
            m->SetColor(name, c);
        else
            ContentError::Report(file, path, "a colour", Describe(v));
    });
    // Runs after the colours, so a name given in both sections ends with the vector's value.
    section("vectors", [&](const std::string& name, const json& v, const std::string& path) {
        Vector4 vec;
        if (ReadVector(v, vec))
            m->SetVector(name, vec);
        else
            ContentError::Report(file, path, "an array of 1 to 4 numbers", Describe(v));
    });
    section("textures", [&](const std::string& name, const json& v, const std::string& path) {
        // A texture that fails to load is not set at all, so a bad "_MainTex" entry leaves the one
        // from "mainTexture" in place.
        if (auto t = LoadTexture(v, file, path))
            m->SetTexture(name, std::move(t));
    });
    // Reported entries do not make the load fail; null comes back only when the text is not a JSON
    // object.
    return m;
}
