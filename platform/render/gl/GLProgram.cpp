/*
 * Turns GLSL source pairs into linked programs, either at once, in two halves, or on the first
 * Ready(). Begin obtains a program from the cache or submits a compile and link, Finish collects
 * the outcome, and Linked adopts the program and looks up its uniforms. The pending ids, the cache
 * pointer, the key and the from-cache flag carry state from the first half to the second. GL calls
 * are made throughout, so a context must be current, also when a program that holds GL objects is
 * destroyed.
 */
#include "platform/render/gl/GLProgram.h"

#include "platform/core/Debug.h"
#include "platform/render/gl/GLProgramCache.h"

#include <chrono>

namespace {
// Returns without reading the compile status; Finish hands the shader to Compiled for that. The
// null length array means the source must be null-terminated.
GLuint Submit(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

// Logs the compiler's message of a shader that failed; true when it compiled.
bool Compiled(GLuint s, GLenum type, const std::string& name) {
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok)
        return true;
    // The driver cuts a longer message to fit and terminates it, so at most 2047 characters are
    // logged.
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Debug::Log("renderer: shader '" + name + "' (" + (type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
               ") does not compile: " + log);
    return false;
}
} // namespace

GLProgram::Builds GLProgram::s_builds;

GLProgram::~GLProgram() {
    if (m_id)
        glDeleteProgram(m_id);
    // Pending ids are non-zero only when Begin was not followed by Finish.
    if (m_pending)
        glDeleteProgram(m_pending);
    if (m_vs)
        glDeleteShader(m_vs);
    if (m_fs)
        glDeleteShader(m_fs);
}

bool GLProgram::Build(const std::string& name, const char* vertex, const char* fragment) {
    Begin(name, vertex, fragment);
    return Finish();
}

void GLProgram::Begin(const std::string& name, const char* vertex, const char* fragment,
                      const GLProgramCache* cache) {
    // Nothing is asked of the driver here, so it may compile and link this program while the
    // next ones are submitted (on its own threads where it offers them).
    m_name = name;
    m_cache = cache;
    m_pending = glCreateProgram();
    if (cache) {
        // Kept in a member so that Finish stores the program under the same key that missed here.
        m_key = GLProgramCache::Key(vertex, fragment);
        m_fromCache = cache->Load(m_pending, m_key);
        // No shaders exist on this path, so m_fromCache must make Finish skip the compile checks.
        if (m_fromCache)
            return;
        // The hint only takes effect at the next link, so it has to precede glLinkProgram.
        glProgramParameteri(m_pending, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    }
    m_vs = Submit(GL_VERTEX_SHADER, vertex);
    m_fs = Submit(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(m_pending, m_vs);
    glAttachShader(m_pending, m_fs);
    glLinkProgram(m_pending);
}

void GLProgram::Defer(const std::string& name, const char* vertex, const char* fragment,
                      const GLProgramCache* cache) {
    m_name = name;
    m_cache = cache;
    m_deferredVertex = vertex;
    m_deferredFragment = fragment;
}

bool GLProgram::Ready() {
    if (m_deferredVertex) {
        const char* vertex = m_deferredVertex;
        const char* fragment = m_deferredFragment;
        // Cleared before building, so a program that fails is tried and logged once; later calls
        // just return valid().
        m_deferredVertex = m_deferredFragment = nullptr;
        const auto t0 = std::chrono::steady_clock::now();
        // A temporary copy, because Begin takes the name by reference and assigns it to m_name.
        Begin(std::string(m_name), vertex, fragment, m_cache);
        Finish();
        // Failed builds count too.
        ++s_builds.count;
        s_builds.ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    return valid();
}

bool GLProgram::Finish() {
    const GLuint p = m_pending;
    if (!p)
        return valid();
    // With this cleared, a second Finish only reports valid().
    m_pending = 0;
    if (m_fromCache) {
        m_fromCache = false;
        return Linked(p);
    }
    // When the vertex shader fails, the fragment shader is not checked and its message is not
    // logged.
    const bool compiled =
        Compiled(m_vs, GL_VERTEX_SHADER, m_name) && Compiled(m_fs, GL_FRAGMENT_SHADER, m_name);
    // A linked program no longer needs its shaders; while attached, a deleted shader would only be
    // marked for deletion.
    glDetachShader(p, m_vs);
    glDetachShader(p, m_fs);
    glDeleteShader(m_vs);
    glDeleteShader(m_fs);
    m_vs = m_fs = 0;
    if (!compiled) {
        glDeleteProgram(p);
        return false;
    }
    if (!Linked(p))
        return false;
    if (m_cache)
        m_cache->Store(m_id, m_key);
    return true;
}

// Takes over p: it either becomes m_id or is deleted here.
bool GLProgram::Linked(GLuint p) {
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Debug::Log("renderer: shader '" + m_name + "' does not link: " + log);
        glDeleteProgram(p);
        return false;
    }
    m_id = p;
    auto loc = [p](const char* n) { return glGetUniformLocation(p, n); };
    uModel = loc("uModel");
    uView = loc("uView");
    uProj = loc("uProj");
    uMainTexST = loc("uMainTexST");
    uColor = loc("_Color");
    uMainTex = loc("_MainTex");
    uMainTexTexelSize = loc("_MainTex_TexelSize");
    uLightDir = loc("uLightDir");
    uLightColor = loc("uLightColor");
    uAmbient = loc("uAmbient");
    uFogColor = loc("uFogColor");
    uFog = loc("uFog");
    uProjector = loc("uProjector");
    uShadowTex = loc("_ShadowTex");
    uShadowStrength = loc("_ShadowStrength");
    uSkyTop = loc("uSkyTop");
    uSkyBottom = loc("uSkyBottom");
    uCameraDepthTexture = loc("_CameraDepthTexture");
    uDepthParams = loc("uDepthParams");
    uCameraPos = loc("uCameraPos");
    uTime = loc("uTime");
    uLightmap = loc("_Lightmap");
    uLightmapST = loc("uLightmapST");
    // Samplers have fixed units: the main texture on 0, the projected one on 1, the lightmap and
    // the camera's depth on the last units material textures never reach. A program built in the
    // middle of a frame leaves the one in use bound.
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(p);
    if (uMainTex >= 0)
        glUniform1i(uMainTex, 0);
    if (uShadowTex >= 0)
        glUniform1i(uShadowTex, 1);
    if (uCameraDepthTexture >= 0)
        glUniform1i(uCameraDepthTexture, kCameraDepthUnit);
    if (uLightmap >= 0)
        glUniform1i(uLightmap, kLightmapUnit);
    glUseProgram(static_cast<GLuint>(previous));
    return true;
}

GLint GLProgram::Location(std::string_view name) {
    // A linear search that also remembers misses, so a name the shader lacks returns -1 without
    // asking the driver again.
    for (const auto& [n, l] : m_named)
        if (n == name)
            return l;
    // A string_view need not be null-terminated, which glGetUniformLocation requires.
    const std::string key(name);
    const GLint l = glGetUniformLocation(m_id, key.c_str());
    m_named.emplace_back(key, l);
    return l;
}
