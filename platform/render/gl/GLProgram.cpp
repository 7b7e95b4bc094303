#include "platform/render/gl/GLProgram.h"

#include "platform/core/Debug.h"

namespace {
GLuint Compile(GLenum type, const char* source, const std::string& name) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Debug::Log("renderer: shader '" + name + "' (" + (type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                   ") does not compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}
} // namespace

GLProgram::~GLProgram() {
    if (m_id)
        glDeleteProgram(m_id);
}

bool GLProgram::Build(const std::string& name, const char* vertex, const char* fragment) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, name);
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragment, name) : 0;
    if (!vs || !fs) {
        if (vs)
            glDeleteShader(vs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Debug::Log("renderer: shader '" + name + "' does not link: " + log);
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
    // Samplers have fixed units: the main texture on 0, the projected one on 1.
    glUseProgram(p);
    if (uMainTex >= 0)
        glUniform1i(uMainTex, 0);
    if (uShadowTex >= 0)
        glUniform1i(uShadowTex, 1);
    glUseProgram(0);
    return true;
}

GLint GLProgram::Location(std::string_view name) {
    for (const auto& [n, l] : m_named)
        if (n == name)
            return l;
    const std::string key(name);
    const GLint l = glGetUniformLocation(m_id, key.c_str());
    m_named.emplace_back(key, l);
    return l;
}
