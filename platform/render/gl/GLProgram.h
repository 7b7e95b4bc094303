#pragma once
// One linked GLSL program with its uniform locations looked up once.

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GLProgramCache;

class GLProgram {
public:
    GLProgram() = default;
    ~GLProgram();
    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;

    // On failure logs the compiler's message and returns false; the program then stays empty.
    bool Build(const std::string& name, const char* vertex, const char* fragment);
    // Build in two halves: Begin submits the sources and the link, Finish waits for the result.
    // Beginning a whole set before finishing any lets the driver work on them together.
    // With a cache, a stored binary of the same sources on this driver is used instead of
    // compiling, and a freshly linked program is stored.
    void Begin(const std::string& name, const char* vertex, const char* fragment,
               const GLProgramCache* cache = nullptr);
    bool Finish();
    // Keeps the sources (which must outlive the program) and builds nothing until Ready() is
    // first called: the driver keeps about a megabyte for every linked program, so one that
    // some screens never draw costs nothing until then.
    void Defer(const std::string& name, const char* vertex, const char* fragment,
               const GLProgramCache* cache = nullptr);
    // Builds a deferred program now (Begin and Finish); true when the program is usable.
    bool Ready();
    bool deferred() const { return m_deferredVertex != nullptr; }
    // Deferred programs built by Ready() since the process started and the time they took: the
    // renderer reports each frame's share.
    struct Builds {
        uint64_t count = 0;
        double ms = 0;
    };
    static const Builds& deferredBuilds() { return s_builds; }
    bool valid() const { return m_id != 0; }
    GLuint id() const { return m_id; }

    // The texture unit the lightmap is bound to (materials use 0 to 7).
    static constexpr int kLightmapUnit = 8;

    // Locations of the uniforms every scene shader may have (-1 when the shader lacks one).
    GLint uModel = -1, uView = -1, uProj = -1, uMainTexST = -1;
    GLint uColor = -1, uMainTex = -1, uMainTexTexelSize = -1;
    GLint uLightDir = -1, uLightColor = -1, uAmbient = -1, uFogColor = -1, uFog = -1;
    GLint uProjector = -1, uShadowTex = -1, uShadowStrength = -1;
    GLint uSkyTop = -1, uSkyBottom = -1;
    GLint uLightmap = -1, uLightmapST = -1;
    // The camera's depth texture and what reading it needs; time for animated surfaces.
    GLint uCameraDepthTexture = -1, uDepthParams = -1, uCameraPos = -1, uTime = -1;
    // The unit "_CameraDepthTexture" is sampled from; materials never bind textures there.
    static constexpr int kCameraDepthUnit = 9;

    // A material property's uniform, remembered after the first lookup.
    GLint Location(std::string_view name);

    // Per-camera uniforms are sent once per program and camera; the renderer bumps the serial.
    unsigned cameraSerial = 0;

private:
    static Builds s_builds;
    GLuint m_id = 0;
    bool Linked(GLuint p); // checks the link and looks up the uniforms

    GLuint m_pending = 0, m_vs = 0, m_fs = 0; // between Begin and Finish
    const char* m_deferredVertex = nullptr;   // between Defer and Ready
    const char* m_deferredFragment = nullptr;
    std::string m_name;
    const GLProgramCache* m_cache = nullptr;
    uint64_t m_key = 0;
    bool m_fromCache = false;
    std::vector<std::pair<std::string, GLint>> m_named;
};
