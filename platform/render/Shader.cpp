/*
 * Holds the fixed set of built-in shaders and the global list of enabled keywords. The rows of
 * kShaders are the single source: Table builds one Shader from each on first use, Find searches
 * those by name and Get picks one by id. Keywords are kept apart from the shaders, which only
 * carry the name of the keyword they react to.
 */
#include "platform/render/Shader.h"

#include "platform/core/StaticReset.h"

#include "platform/core/Debug.h"

#include <mutex>
#include <set>

namespace {
// One row of the table. Rows must stand in the order of the BuiltinShader values, because Get uses
// the id as an index. The static_assert after the table compares only the counts, so the order has
// to be kept by hand when a shader is added.
struct Entry {
    const char* name;
    BuiltinShader id;
    int passes;
    int queue;
    bool effect;
    const char* variantKeyword = "";
};

// clang-format off
constexpr Entry kShaders[] = {
    {"Lit", BuiltinShader::Lit, 1, RenderQueue::Geometry, false},
    {"Unlit", BuiltinShader::Unlit, 1, RenderQueue::Geometry, false},
    {"VertexColor", BuiltinShader::VertexColor, 1, RenderQueue::Geometry, false},
    {"Sprite", BuiltinShader::Sprite, 1, RenderQueue::Transparent, false},
    {"Particle", BuiltinShader::Particle, 1, RenderQueue::Transparent, false},
    {"Text", BuiltinShader::Text, 1, RenderQueue::Transparent, false},
    {"Hidden/BlitCopy", BuiltinShader::BlitCopy, 1, RenderQueue::Overlay, true},
    // Pass 0 downsamples, passes 1 and 2 are the vertical and horizontal Gaussian passes.
    {"Camera/RapidBlurEffect", BuiltinShader::RapidBlur, 3, RenderQueue::Overlay, true},
    // Pass 0 is the colour grade, pass 1 FXAA.
    {"Hidden/PostProcess", BuiltinShader::PostProcess, 3, RenderQueue::Overlay, true},
    {"Hidden/ShadowCaster", BuiltinShader::ShadowCaster, 1, RenderQueue::Geometry, false},
    {"Projector/Shadow", BuiltinShader::ProjectorShadow, 1, RenderQueue::Geometry, false},
    // With "DEPTH_ON" the variant that reads the camera's depth texture (shore foam, depth tint).
    {"Water", BuiltinShader::Water, 1, RenderQueue::Transparent, false, "DEPTH_ON"},
    {"Ghost", BuiltinShader::Ghost, 1, RenderQueue::Transparent, false},
};
// clang-format on
static_assert(std::size(kShaders) == static_cast<size_t>(BuiltinShader::Count));

// Built once and never changed afterwards, so lookups need no lock and each request for a shader
// yields the same shared object.
const std::vector<std::shared_ptr<Shader>>& Table() {
    static const std::vector<std::shared_ptr<Shader>> table = [] {
        std::vector<std::shared_ptr<Shader>> t;
        for (const Entry& e : kShaders)
            t.push_back(
                std::make_shared<Shader>(e.name, e.id, e.passes, e.queue, e.effect, e.variantKeyword));
        return t;
    }();
    return table;
}
} // namespace

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    for (const auto& s : Table())
        if (s->name() == name)
            return s;
    // Content asks by name every frame at worst; say it once.
    static std::mutex mutex;
    // insert tells whether the name is new, so a repeated miss stays silent. The mutex covers this
    // set, which successful lookups never reach.
    static std::set<std::string, std::less<>> reported;
    std::lock_guard lock(mutex);
    if (reported.insert(std::string(name)).second)
        Debug::Log("Shader: no shader named '" + std::string(name) + "'");
    return nullptr;
}

// at() checks the range: passing Count, one past the last row, throws std::out_of_range.
std::shared_ptr<Shader> Shader::Get(BuiltinShader id) {
    return Table().at(static_cast<size_t>(id));
}

const std::vector<std::string>& Shader::BuiltinNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Entry& e : kShaders)
            n.emplace_back(e.name);
        return n;
    }();
    return names;
}

namespace {
std::vector<std::string>& Keywords() {
    static std::vector<std::string> keywords;
    return keywords;
}
// Puts the keywords back to the all-off state they have at start.
[[maybe_unused]] const bool g_keywordsReset = (StaticReset::Register([] { Keywords().clear(); }), true);
} // namespace

// The check keeps each keyword in the list once. Enabling is not counted: after two calls a single
// DisableKeyword turns it off.
void Shader::EnableKeyword(std::string_view keyword) {
    if (!IsKeywordEnabled(keyword))
        Keywords().emplace_back(keyword);
}

void Shader::DisableKeyword(std::string_view keyword) {
    std::erase_if(Keywords(), [&](const std::string& k) { return k == keyword; });
}

bool Shader::IsKeywordEnabled(std::string_view keyword) {
    for (const std::string& k : Keywords())
        if (k == keyword)
            return true;
    return false;
}
