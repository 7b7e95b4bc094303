#include "platform/render/gl/RenderModule.h"

#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/ImageEffect.h"
#include "platform/render/ImageFile.h"
#include "platform/render/Light.h"
#include "platform/render/LightmapSettings.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostProcessLayer.h"
#include "platform/render/Projector.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/GLDevice.h"
#include "platform/render/gl/GLProgram.h"
#include "platform/render/gl/GLProgramCache.h"
#include "platform/render/gl/GLResources.h"
#include "platform/render/gl/GLShaderSources.h"
#include "platform/render/gl/ImGuiLayer.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int kBlendOff = 0, kBlendAlpha = 1, kBlendAdd = 2;

// Frustum planes (a, b, c, d) from a view-projection matrix, pointing inwards.
struct Frustum {
    // In order left, right, bottom, top, near and far.
    Vector4 planes[6];
    explicit Frustum(const Matrix4x4& vp) {
        const Vector4 r0 = vp.GetRow(0), r1 = vp.GetRow(1), r2 = vp.GetRow(2), r3 = vp.GetRow(3);
        // In clip space a visible point has -w <= x, y, z <= w; x >= -w is the same as (r3 + r0) .
        // p >= 0, and so on for the others. The planes are not normalized, since Overlaps looks
        // only at a sign, which their length does not change.
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
    }
    // Takes a box as centre and half extents. d places the centre against the plane and r is how
    // far the box reaches along its normal: d = -3 with r = 2 gives -1 and the box is out, with r
    // = 4 it may be seen. A box near a corner of the frustum can pass without being visible, which
    // costs a draw but loses no object.
    bool Overlaps(const Vector3& c, const Vector3& e) const {
        for (const Vector4& p : planes) {
            const float d = p.x * c.x + p.y * c.y + p.z * c.z + p.w;
            const float r = std::fabs(p.x) * e.x + std::fabs(p.y) * e.y + std::fabs(p.z) * e.z;
            if (d + r < 0.0f)
                return false;
        }
        return true;
    }
};

// The bits of a positive float grow with its value, so they sort as an integer: 1.0 gives
// 0x3F800000 and 2.0 gives 0x40000000. Negative input is raised to 0, as its sign bit would sort
// it above the positive values.
uint32_t FloatKey(float f) {
    return std::bit_cast<uint32_t>(std::max(f, 0.0f));
}
} // namespace

RenderModule::RenderModule(std::unique_ptr<GLDevice> device) : m_device(std::move(device)) {
    m_resources = std::make_unique<GLResources>(m_device->generation());
    BuildPrograms();
    RenderTexture::SetSupportsDepthTextures(DetectDepthTextures());
    glGenVertexArrays(1, &m_emptyVao);
    // Overlay vertices: position (z = 0), uv and colour at the scene shaders' locations; the
    // normal is left to its constant default.
    glGenVertexArrays(1, &m_overlayVao);
    glGenBuffers(1, &m_overlayVbo);
    glBindVertexArray(m_overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_overlayVbo);
    constexpr GLsizei stride = sizeof(OverlayVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(OverlayVertex, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(OverlayVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(OverlayVertex, color)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Gizmo vertices: world position and colour, drawn with the VertexColor program.
    glGenVertexArrays(1, &m_gizmoVao);
    glGenBuffers(1, &m_gizmoVbo);
    glBindVertexArray(m_gizmoVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_gizmoVbo);
    constexpr GLsizei gizmoStride = sizeof(GizmoVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, gizmoStride,
                          reinterpret_cast<void*>(offsetof(GizmoVertex, position)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, gizmoStride,
                          reinterpret_cast<void*>(offsetof(GizmoVertex, color)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_gui = ImGuiLayer::Create(*m_device);
    m_screenTarget = {m_device->screenFramebuffer(), Rect(0, 0, static_cast<float>(m_device->width()),
                                                          static_cast<float>(m_device->height()))};
    glGenQueries(kTimeQueries, m_timeQueries);
    if (const char* pinned = std::getenv("GHOSTRIDGE_QUALITY"); pinned && *pinned) {
        RenderQuality::Mode mode;
        if (RenderQuality::ParseMode(pinned, mode))
            m_quality.SetMode(mode);
        else
            Debug::Log(std::string("renderer: GHOSTRIDGE_QUALITY=") + pinned +
                       " is not auto, full or low; the quality is chosen automatically");
    }
    GraphicsBackend::SetCurrent(this);
}

RenderModule::~RenderModule() {
    if (GraphicsBackend::current() == this)
        GraphicsBackend::SetCurrent(nullptr);
    // Pooled buffers belong to this context: free them while it still exists.
    RenderTexture::AgeTemporaries();
    glDeleteVertexArrays(1, &m_emptyVao);
    glDeleteVertexArrays(1, &m_overlayVao);
    glDeleteBuffers(1, &m_overlayVbo);
    glDeleteVertexArrays(1, &m_gizmoVao);
    glDeleteBuffers(1, &m_gizmoVbo);
    if (m_sphereVao) {
        glDeleteVertexArrays(1, &m_sphereVao);
        glDeleteBuffers(1, &m_sphereInstances);
    }
    m_gizmoSphereProgram.reset();
    m_gui.reset();
    glDeleteQueries(kTimeQueries, m_timeQueries);
    RenderTexture::SetSupportsDepthTextures(false);
    if (m_depthFramebuffer)
        glDeleteFramebuffers(1, &m_depthFramebuffer);
    if (m_depthTexture)
        glDeleteTextures(1, &m_depthTexture);
    m_programs.clear();
    m_variantPrograms.clear();
    m_skyProgram.reset();
    m_litLightmapProgram.reset();
    m_resources.reset();
}

void RenderModule::BuildPrograms() {
    // Every program is submitted before any result is asked for; a driver with
    // GL_KHR_parallel_shader_compile then compiles them on as many threads as it likes.
    if (epoxy_has_gl_extension("GL_KHR_parallel_shader_compile"))
        glMaxShaderCompilerThreadsKHR(0xFFFFFFFFu);
    // Only a run with a player data folder keeps binaries: an engine without one (tests, tools)
    // writes nothing to disk. Kept for the programs built later.
    if (GLProgramCache::Offered() && Application::hasPersistentDataPath())
        m_programCache =
            std::make_unique<GLProgramCache>(Application::persistentDataPath() + "/Cache/Programs");
    const GLProgramCache* cache = m_programCache.get();
    const int count = static_cast<int>(BuiltinShader::Count);
    m_programs.resize(count);
    m_variantPrograms.resize(count);
    m_variantOn.assign(count, 0);
    for (int id = 0; id < count; ++id) {
        const auto shader = Shader::Get(static_cast<BuiltinShader>(id));
        for (int pass = 0; pass < shader->passCount(); ++pass) {
            const std::string name =
                shader->name() + (shader->passCount() > 1 ? " pass " + std::to_string(pass) : "");
            const GLShaderSource src = BuiltinShaderSource(shader->id(), pass);
            auto p = std::make_unique<GLProgram>();
            if (BuiltAtStartup(*shader, pass))
                p->Begin(name, src.vertex, src.fragment, cache);
            else
                p->Defer(name, src.vertex, src.fragment, cache);
            m_programs[id].push_back(std::move(p));
            if (shader->variantKeyword().empty())
                continue;
            // A variant is built when a draw first asks whether it reads the camera's depth.
            const GLShaderSource variant = BuiltinShaderVariantSource(shader->id(), pass);
            auto v = std::make_unique<GLProgram>();
            v->Defer(name + " " + shader->variantKeyword(), variant.vertex, variant.fragment, cache);
            m_variantPrograms[id].push_back(std::move(v));
        }
    }
    m_skyProgram = std::make_unique<GLProgram>();
    const GLShaderSource sky = SkyShaderSource();
    m_skyProgram->Defer("sky", sky.vertex, sky.fragment, cache);
    m_litLightmapProgram = std::make_unique<GLProgram>();
    const GLShaderSource baked = LitLightmapShaderSource();
    m_litLightmapProgram->Defer("Lit (lightmap)", baked.vertex, baked.fragment, cache);
    for (auto* set : {&m_programs, &m_variantPrograms})
        for (auto& passes : *set)
            for (auto& p : passes)
                if (!p->deferred())
                    p->Finish();
}

bool RenderModule::BuiltAtStartup(const Shader& shader, int /*pass*/) {
    // Only what the first frame draws is built at start: the loading ring and its label are UI
    // (Sprite and Text). Everything else is built at its first draw: the first frame comes sooner
    // (on a first start a program's compile is several milliseconds), and a program a screen never
    // draws costs nothing, where the driver keeps about a megabyte for each linked one (llvmpipe:
    // 0.5 to 1.6 MB). A build at the first draw takes 0.1 to 0.5 ms with the program cache warm.
    switch (shader.id()) {
    case BuiltinShader::Sprite:
    case BuiltinShader::Text:
        return true;
    default:
        return false;
    }
}

// Tries the real thing at 4 by 4 pixels. On success the texture and framebuffer are kept, and
// KeepCameraDepth grows and fills them later; on failure both ids go back to 0, which DrawScene
// and the destructor test.
bool RenderModule::DetectDepthTextures() {
    // GL 3.3 has depth textures, but a driver may still refuse this one as a framebuffer's only
    // attachment; then nothing asks for depth and the water draws its variant without it.
    glGenTextures(1, &m_depthTexture);
    glBindTexture(GL_TEXTURE_2D, m_depthTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, 4, 4, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
                 nullptr);
    // The texture has a single level, so the default minification filter, which wants mipmaps,
    // would leave it incomplete. Nearest also keeps two surfaces' depths from being mixed into one
    // that belongs to neither.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison off a sampler returns the stored depth, not the result of a shadow test.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &m_depthFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_depthFramebuffer);
    // The same format as every depth buffer the cameras draw into, so a blit can copy it.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, m_depthTexture, 0);
    // There is no colour attachment; GL 3.3 would call the framebuffer incomplete if it still
    // named one to draw to or read from.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A refused allocation can show as a GL error, so the framebuffer's status is not the only
    // thing asked.
    if (complete && glGetError() == GL_NO_ERROR) {
        m_depthWidth = m_depthHeight = 4;
        return true;
    }
    Debug::Log("renderer: no depth textures on this GL; water is drawn without the scene's depth");
    glDeleteFramebuffers(1, &m_depthFramebuffer);
    glDeleteTextures(1, &m_depthTexture);
    m_depthFramebuffer = m_depthTexture = 0;
    return false;
}

// Tells whether a draw may read the camera's depth, and copies it if that has not been done. The
// first call turns Wanted into Kept, so later draws of the same camera answer without a copy; None
// stays false. It relies on the m_drawTarget and m_depthRect that DrawScene sets.
bool RenderModule::KeepCameraDepth() {
    if (m_cameraDepth != CameraDepth::Wanted)
        return m_cameraDepth == CameraDepth::Kept;
    // The opaque queue is done and nothing after it writes depth: copy the camera's depth buffer
    // into the texture once, at the first draw that reads it, and only then. Same pixels as the
    // target, so a shader reads it at gl_FragCoord.
    const GLint x0 = m_depthRect[0], y0 = m_depthRect[1], x1 = m_depthRect[2], y1 = m_depthRect[3];
    // The texture stays bound to its own unit after the copy, for the draws that follow.
    glActiveTexture(GL_TEXTURE0 + GLProgram::kCameraDepthUnit);
    glBindTexture(GL_TEXTURE_2D, m_depthTexture);
    // Each side grows on its own: a rectangle ending at (800, 900) turns a 1280x720 texture into
    // 1280x900. New storage has undefined contents, but the blit below fills the rectangle that is
    // read.
    if (x1 > m_depthWidth || y1 > m_depthHeight) {
        // Grows to the largest target seen and stays: no storage asked for in a steady frame.
        m_depthWidth = std::max(m_depthWidth, static_cast<int>(x1));
        m_depthHeight = std::max(m_depthHeight, static_cast<int>(y1));
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, m_depthWidth, m_depthHeight, 0, GL_DEPTH_STENCIL,
                     GL_UNSIGNED_INT_24_8, nullptr);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_drawTarget.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_depthFramebuffer);
    // The scissor test clips blits too, so it is off for the copy and on again for the rest of the
    // scene.
    glDisable(GL_SCISSOR_TEST);
    // Some drivers let the depth mask guard a blit's depth too; the transparent queue has it off.
    glDepthMask(GL_TRUE);
    glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    // Back to what m_state says, since this change went round SetState.
    glDepthMask(m_state.depthWrite == 0 ? GL_FALSE : GL_TRUE);
    glBindFramebuffer(GL_FRAMEBUFFER, m_drawTarget.framebuffer);
    glEnable(GL_SCISSOR_TEST);
    m_cameraDepth = CameraDepth::Kept;
    ++m_stats.depthTextures;
    return true;
}

bool RenderModule::ReadsDepth(const Item& item, const Shader* replacement) const {
    if (replacement)
        return false;
    const Shader* shader = m_objects[item.object].renderer->materials[item.material]->shader().get();
    const auto id = static_cast<size_t>(shader->id());
    return m_variantOn[id] && !m_variantPrograms[id].empty() && m_variantPrograms[id].front()->Ready() &&
           m_variantPrograms[id].front()->uCameraDepthTexture >= 0;
}

// Widens m_depthRect, held as x0, y0, x1, y1 in target pixels, by the screen area of a box given
// as centre and half extents. The matrices and viewport are those DrawScene has set for the
// camera.
void RenderModule::AddToDepthRect(const Vector3& c, const Vector3& e) {
    const Rect& vp = m_drawTarget.viewport;
    const Matrix4x4 vpm = m_proj * m_view;
    // Starts inside out. If no point is added, as for a box wholly behind the eye, a viewport 1280
    // wide at x = 0 ends with x0 = 1279 and x1 = 1, and the test below drops it.
    float lo[2] = {vp.x + vp.width, vp.y + vp.height}, hi[2] = {vp.x, vp.y};
    const auto add = [&](const Vector4& clip) {
        // x / w runs from -1 to 1 across the viewport: 0.5 in one that starts at 0 and is 800 wide
        // gives (0.25 + 0.5) * 800 = 600.
        const float px = vp.x + (clip.x / clip.w * 0.5f + 0.5f) * vp.width;
        const float py = vp.y + (clip.y / clip.w * 0.5f + 0.5f) * vp.height;
        lo[0] = std::min(lo[0], px), lo[1] = std::min(lo[1], py);
        hi[0] = std::max(hi[0], px), hi[1] = std::max(hi[1], py);
    };
    // The box cut at a plane just in front of the eye: its corners there and, for each edge that
    // crosses the plane, the crossing. Their projections bound all of the box that can be seen
    // (a box reaching behind the eye, as a lake under the camera does, covers part of the screen,
    // not all of it).
    constexpr float kNear = 1e-4f;
    Vector4 corner[8];
    // Bits 0, 1 and 2 of i choose the side on x, y and z: corner 5, binary 101, is +x, -y, +z.
    for (int i = 0; i < 8; ++i) {
        corner[i] = vpm * Vector4(c.x + ((i & 1) ? e.x : -e.x), c.y + ((i & 2) ? e.y : -e.y),
                                  c.z + ((i & 4) ? e.z : -e.z), 1.0f);
        if (corner[i].w > kNear)
            add(corner[i]);
    }
    // Setting one more bit of i leads to the neighbour along that axis. Where the bit is already
    // set j equals i and is skipped, so each of the 12 edges is looked at once.
    for (int i = 0; i < 8; ++i)
        for (int axis = 1; axis < 8; axis <<= 1) {
            const int j = i | axis;
            if (j == i || (corner[i].w > kNear) == (corner[j].w > kNear))
                continue;
            // The share of the edge at which w reaches kNear: ends at w = -1 and w = 3 give just
            // over 0.25. The ends lie on different sides of the plane, so the divisor is not zero.
            const float t = (kNear - corner[i].w) / (corner[j].w - corner[i].w);
            add(corner[i] + (corner[j] - corner[i]) * t);
        }
    const auto clampX = [&](float x) { return static_cast<int>(std::clamp(x, vp.x, vp.x + vp.width)); };
    const auto clampY = [&](float y) { return static_cast<int>(std::clamp(y, vp.y, vp.y + vp.height)); };
    // Rounded outwards with a pixel to spare, then clamped while still a float: a point close to
    // the eye can project too far out for an int.
    const int x0 = clampX(std::floor(lo[0]) - 1), y0 = clampY(std::floor(lo[1]) - 1);
    const int x1 = clampX(std::ceil(hi[0]) + 1), y1 = clampY(std::ceil(hi[1]) + 1);
    if (x1 <= x0 || y1 <= y0)
        return;
    // An empty rectangle is replaced, not joined, or its corner at 0, 0 would stretch the result.
    if (m_depthRect[2] <= m_depthRect[0]) {
        m_depthRect[0] = x0, m_depthRect[1] = y0, m_depthRect[2] = x1, m_depthRect[3] = y1;
        return;
    }
    m_depthRect[0] = std::min(m_depthRect[0], x0), m_depthRect[1] = std::min(m_depthRect[1], y0);
    m_depthRect[2] = std::max(m_depthRect[2], x1), m_depthRect[3] = std::max(m_depthRect[3], y1);
}

GLProgram* RenderModule::DrawProgram(const Shader& shader) {
    const auto id = static_cast<size_t>(shader.id());
    if (m_variantOn[id] && !m_variantPrograms[id].empty()) {
        GLProgram* v = m_variantPrograms[id].front().get();
        // A variant that reads the camera's depth is drawn only where that depth can be given.
        if (v->Ready() && (v->uCameraDepthTexture < 0 || (m_transparentPass && KeepCameraDepth())))
            return v;
    }
    return Program(shader, 0);
}

// A pass out of range gives the first one. Ready is asked on each call, since a deferred program
// is first needed here; null means there is nothing to draw with, and callers skip the draw.
GLProgram* RenderModule::Program(const Shader& shader, int pass) {
    auto& passes = m_programs[static_cast<size_t>(shader.id())];
    if (pass < 0 || pass >= static_cast<int>(passes.size()))
        pass = 0;
    GLProgram* p = passes[static_cast<size_t>(pass)].get();
    return p && p->Ready() ? p : nullptr;
}

bool RenderModule::OnBeginFrame(float) {
    m_device->BeginFrame();
    return true;
}

void RenderModule::HandleEvent(const SDL_Event& event) {
    m_device->HandleEvent(event);
    if (m_gui)
        m_gui->HandleEvent(event);
}

bool RenderModule::GuiCaptures(const SDL_Event& event) const {
    return m_gui && m_gui->Captures(event);
}

// Sends GL only what differs from m_state. Code that sets blending, depth or culling directly must
// update m_state or reset it.
void RenderModule::SetState(int blend, bool depthWrite, bool depthTest, bool cull) {
    if (blend != m_state.blend) {
        if (blend == kBlendOff) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            // Add puts source times alpha onto the colour and leaves the target's alpha alone. The
            // other mode mixes by source alpha and joins the alphas as a + d * (1 - a): 0.5 over
            // 0.5 gives 0.75.
            if (blend == kBlendAdd)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        m_state.blend = blend;
    }
    if (static_cast<int>(depthWrite) != m_state.depthWrite) {
        glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
        m_state.depthWrite = depthWrite;
    }
    if (static_cast<int>(depthTest) != m_state.depthTest) {
        if (depthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        m_state.depthTest = depthTest;
    }
    if (static_cast<int>(cull) != m_state.cull) {
        if (cull)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        m_state.cull = cull;
    }
}

// Fills m_objects once a frame for all cameras; draw items refer to it by index. An object holds
// the address of the renderer's shared_ptr, not a share in the mesh, so the list is good for this
// frame only.
void RenderModule::CollectObjects() {
    // PrepareDraw may enable or disable renderers: walk a copy of the list.
    m_renderers.assign(Renderer::enabledRenderers().begin(), Renderer::enabledRenderers().end());
    m_objects.clear();
    for (Renderer* r : m_renderers) {
        if (!r->isActiveAndEnabled() || r->isDestroying())
            continue;
        // Comes before the mesh and matrix are read, so that what it updates is drawn in this
        // frame.
        r->PrepareDraw();
        const std::shared_ptr<Mesh>& mesh = r->drawMesh();
        if (!mesh || mesh->triangles.empty())
            continue;
        // The layer becomes one bit to test against culling masks: layer 8 gives 0x100. The & 31
        // keeps the shift inside the 32 bits, beyond which it is undefined.
        Object o{r, &mesh, r->drawMatrix(), {}, {}, 1u << (r->gameObject()->layer() & 31)};
        const Bounds b = TransformBounds(mesh->bounds(), o.model);
        o.center = b.center;
        o.extents = b.extents;
        m_objects.push_back(o);
    }
}

void RenderModule::BeginDrawTimer() {
    // The GL's own clock: a timer query around each frame's drawing, read back a few frames later
    // when it is ready, never waited for (a slot still pending skips a frame's measure).
    const int slot = m_timeQueryNext;
    if (m_timeQueryPending[slot]) {
        GLint ready = 0;
        glGetQueryObjectiv(m_timeQueries[slot], GL_QUERY_RESULT_AVAILABLE, &ready);
        if (!ready)
            return;
        GLuint64 ns = 0;
        glGetQueryObjectui64v(m_timeQueries[slot], GL_QUERY_RESULT, &ns);
        m_timeQueryPending[slot] = false;
        m_quality.AddFrame(static_cast<double>(ns) * 1e-6);
    }
    glBeginQuery(GL_TIME_ELAPSED, m_timeQueries[slot]);
    m_timeQueryPending[slot] = true;
    m_timeQueryActive = true;
}

void RenderModule::EndDrawTimer() {
    if (!m_timeQueryActive)
        return;
    glEndQuery(GL_TIME_ELAPSED);
    m_timeQueryActive = false;
    m_timeQueryNext = (m_timeQueryNext + 1) % kTimeQueries;
}

Rect RenderModule::DrawRect(const Camera& camera) const {
    const Rect px = camera.pixelRect();
    if (!m_drawScaled || camera.targetTexture)
        return px;
    return Rect(std::round(px.x * m_drawScaleX), std::round(px.y * m_drawScaleY),
                std::round(px.width * m_drawScaleX), std::round(px.height * m_drawScaleY));
}

void RenderModule::OnRender() {
    using Clock = std::chrono::steady_clock;
    const auto msSince = [](Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    };
    const auto t0 = Clock::now();
    const GLProgram::Builds builds = GLProgram::deferredBuilds();
    const uint64_t uploads = m_resources->meshUploads();
    const double uploadMs = m_resources->meshUploadMs();
    const uint64_t textures = m_resources->textureUploads();
    const double textureMs = m_resources->textureUploadMs();
    ++m_frame;
    m_stats = {};
    // The level the measured frames allow (a test's stand-in clock speaks for the GL's).
    const int steps = m_quality.steps();
    if (m_drawTimeSource)
        m_quality.AddFrame(m_drawTimeSource());
    else
        BeginDrawTimer();
    const RenderQuality::Level level = m_quality.level();
    m_stats.renderScale = level.scale;
    m_stats.postProcessing = level.postProcessing;
    m_settings = &RenderSettings::Active();
    m_time = static_cast<float>(std::fmod(Time::timeAsDouble(), 3600.0));
    for (size_t id = 0; id < m_variantOn.size(); ++id) {
        const std::string& keyword = Shader::Get(static_cast<BuiltinShader>(id))->variantKeyword();
        m_variantOn[id] = !keyword.empty() && Shader::IsKeywordEnabled(keyword);
    }
    m_lightmaps = &LightmapSettings::lightmaps();
    if (Light* light = Light::main(); light && light->isActiveAndEnabled()) {
        m_lightDir = light->direction();
        const Color c = light->color * light->intensity;
        m_lightColor = {c.r, c.g, c.b};
    } else {
        m_lightDir = Vector3::down;
        m_lightColor = Vector3::zero;
    }
    CollectObjects();

    const Rect full(0, 0, static_cast<float>(m_device->width()), static_cast<float>(m_device->height()));
    m_screenTarget = {m_device->screenFramebuffer(), full};
    glBindFramebuffer(GL_FRAMEBUFFER, m_device->screenFramebuffer());
    glViewport(0, 0, m_device->width(), m_device->height());
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    m_state = {};
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Our world is left-handed: a triangle wound clockwise on screen faces the camera.
    glFrontFace(GL_CW);

    m_cameras.assign(Camera::allCameras().begin(), Camera::allCameras().end());
    // By depth, ties in enable order: an insertion sort, stable and with no buffer (a handful of
    // cameras; stable_sort would allocate one every frame).
    for (size_t i = 1; i < m_cameras.size(); ++i)
        for (size_t j = i; j > 0 && m_cameras[j]->depth < m_cameras[j - 1]->depth; --j)
            std::swap(m_cameras[j], m_cameras[j - 1]);
    // A full-screen camera whose one effect is the post-processing layer: it and every camera
    // before it draw into one offscreen image, and a single pass takes that image to the screen.
    // No copy of the screen, nothing read back.
    Camera* post = nullptr;
    if (level.postProcessing)
        for (Camera* cam : m_cameras)
            if (cam->isActiveAndEnabled() && !cam->isDestroying() && PostProcessesWholeScreen(*cam))
                post = cam;
    // At a lower internal resolution every screen camera draws into an image of that size with a
    // depth buffer of its own, taken up to the window by one pass at the end (or by the
    // post-processing layer's, which scales as it samples). At full size, that image borrows the
    // screen's depth buffer, which nothing else uses while the cameras draw into the image (3.7 MB
    // at 1280x720 not spent twice).
    const int fullW = m_device->width(), fullH = m_device->height();
    const int drawW = std::max(1, static_cast<int>(std::lround(fullW * level.scale)));
    const int drawH = std::max(1, static_cast<int>(std::lround(fullH * level.scale)));
    m_drawScaled = drawW < fullW || drawH < fullH;
    m_drawScaleX = static_cast<float>(drawW) / static_cast<float>(fullW);
    m_drawScaleY = static_cast<float>(drawH) / static_cast<float>(fullH);
    const bool scaled = m_drawScaled;
    RenderTexture* frame = scaled ? RenderTexture::GetTemporary(drawW, drawH, 24)
                           : post ? RenderTexture::GetTemporary(fullW, fullH, 0)
                                  : nullptr;
    m_screenFramebuffer = frame ? m_resources->Framebuffer(*frame) : m_device->screenFramebuffer();
    if (frame) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_screenFramebuffer);
        if (!scaled)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      m_device->screenDepthBuffer());
        glViewport(0, 0, frame->width(), frame->height());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    for (Camera* cam : m_cameras) {
        if (!cam->isActiveAndEnabled() || cam->isDestroying())
            continue;
        if (cam != post) {
            RenderCamera(*cam);
            continue;
        }
        ++m_stats.cameras;
        const Rect px = cam->pixelRect();
        DrawScene(*cam, {m_screenFramebuffer, DrawRect(*cam)});
        if (!scaled)
            ReturnScreenDepth(m_screenFramebuffer);
        m_screenFramebuffer = m_device->screenFramebuffer();
        m_screenTarget = {m_screenFramebuffer, px};
        m_drawScaled = false; // the cameras after this one draw at the window's resolution
        // The cameras drawn before this one collected their own effects (the background's
        // blur behind the map view): this camera's layer is looked up again.
        if (PostProcessesWholeScreen(*cam))
            m_effects.front()->OnRenderImage(frame, nullptr);
        else
            Graphics::Blit(frame, nullptr); // the layer went away during the frame
        RenderTexture::ReleaseTemporary(frame);
        frame = nullptr;
    }
    if (frame && scaled) {
        // Up to the window, filtered.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_resources->Framebuffer(*frame));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_device->screenFramebuffer());
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, drawW, drawH, 0, 0, fullW, fullH, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, m_device->screenFramebuffer());
        ++m_stats.blits;
        RenderTexture::ReleaseTemporary(frame);
    } else if (frame) { // the camera went away during the pass
        ReturnScreenDepth(m_resources->Framebuffer(*frame));
        RenderTexture::ReleaseTemporary(frame);
    }
    m_drawScaled = false;
    m_screenFramebuffer = m_device->screenFramebuffer();
    DrawGizmos();

    m_screenTarget = {m_device->screenFramebuffer(), full};
    glBindFramebuffer(GL_FRAMEBUFFER, m_device->screenFramebuffer());
    glViewport(0, 0, m_device->width(), m_device->height());
    m_state = {};
    // The cameras' work goes to the GL before the UI's: a software rasteriser then draws the scene
    // while the overlays are still being sent, and holds two smaller batches of commands instead
    // of one (6-8 MB less at the menu's peak on llvmpipe).
    glFlush();
    m_stats.camerasMs = msSince(t0);
    const auto t1 = Clock::now();
    for (auto& overlay : m_overlays)
        overlay();
    if (m_gui) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_device->screenFramebuffer());
        m_gui->Draw(m_device->width(), m_device->height());
        m_state = {};
        m_currentProgram = nullptr;
    }
    glBindVertexArray(0);
    EndDrawTimer();
    if (m_quality.steps() != steps) {
        const RenderQuality::Level& now = m_quality.level();
        char line[200];
        std::snprintf(
            line, sizeof line,
            "renderer: frames take %.1f ms to draw (more than %.1f); the cameras now draw at %d %% of the "
            "window%s",
            m_quality.lastMedian(), m_quality.budget(), static_cast<int>(std::lround(now.scale * 100)),
            now.postProcessing ? "" : ", without post-processing");
        Debug::LogDeveloper(line);
    }
    m_stats.overlaysMs = msSince(t1);
    const auto t2 = Clock::now();
    m_device->Present();
    m_stats.presentMs = msSince(t2);
    m_stats.programsBuilt = static_cast<int>(GLProgram::deferredBuilds().count - builds.count);
    m_stats.programBuildMs = GLProgram::deferredBuilds().ms - builds.ms;
    m_stats.meshUploads = static_cast<int>(m_resources->meshUploads() - uploads);
    m_stats.meshUploadMs = m_resources->meshUploadMs() - uploadMs;
    m_stats.textureUploads = static_cast<int>(m_resources->textureUploads() - textures);
    m_stats.textureUploadMs = m_resources->textureUploadMs() - textureMs;
}

// Ends the loan that OnRender began and leaves the screen's framebuffer bound.
void RenderModule::ReturnScreenDepth(unsigned frameFramebuffer) {
    // The pooled image goes back without the borrowed buffer, and the screen's depth is cleared
    // again as the cameras after this one and the overlays found it before it was lent.
    glBindFramebuffer(GL_FRAMEBUFFER, frameFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_device->screenFramebuffer());
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Matches the glDepthMask above, which did not pass through SetState.
    m_state.depthWrite = 1;
}

void RenderModule::OnEndFrame() {
    RenderTexture::AgeTemporaries();
    if (m_frame % 60 == 0)
        m_resources->Collect(m_frame);
}

// Null stands for the screen as the current camera has it, whose viewport may be smaller than the
// window. A texture is covered whole.
RenderModule::Target RenderModule::ResolveTarget(RenderTexture* destination) const {
    if (!destination)
        return m_screenTarget;
    return {m_resources->Framebuffer(*destination),
            Rect(0, 0, static_cast<float>(destination->width()), static_cast<float>(destination->height()))};
}

void RenderModule::CollectEffects(const Camera& camera) {
    m_effects.clear();
    // A post-processing layer's pass is left out where the frames cannot afford it.
    const bool post = m_quality.level().postProcessing;
    for (const auto& c : camera.gameObject()->components())
        if (auto* e = dynamic_cast<ImageEffect*>(c.get()); e && e->isActiveAndEnabled() &&
                                                           !e->isDestroying() &&
                                                           (post || !dynamic_cast<PostProcessLayer*>(e)))
            m_effects.push_back(e);
}

// Once the viewport tests pass it also leaves the camera's effects in m_effects, and OnRender
// takes front() from there after a true result. With two effects an image has to pass between
// them, which is left to RunImageEffects.
bool RenderModule::PostProcessesWholeScreen(const Camera& camera) {
    if (camera.targetTexture)
        return false;
    const Rect px = camera.pixelRect();
    if (px.x != 0 || px.y != 0 || px.width != static_cast<float>(m_device->width()) ||
        px.height != static_cast<float>(m_device->height()))
        return false;
    CollectEffects(camera);
    return m_effects.size() == 1 && dynamic_cast<PostProcessLayer*>(m_effects.front()) != nullptr;
}

void RenderModule::RenderCamera(Camera& camera) {
    const Rect px = DrawRect(camera);
    if (px.width < 1 || px.height < 1)
        return;
    ++m_stats.cameras;
    CollectEffects(camera);

    RenderTexture* finalTexture = camera.targetTexture.get();
    m_screenTarget = {m_screenFramebuffer, px};
    if (m_effects.empty()) {
        Target t = finalTexture
                       ? Target{m_resources->Framebuffer(*finalTexture), px, finalTexture->depth() > 0}
                       : m_screenTarget;
        DrawScene(camera, t);
        return;
    }
    const int w = static_cast<int>(px.width), h = static_cast<int>(px.height);
    RenderTexture* image = RenderTexture::GetTemporary(w, h, 24);
    const GLuint imageFb = m_resources->Framebuffer(*image);
    if (camera.clearFlags == CameraClearFlags::Depth || camera.clearFlags == CameraClearFlags::Nothing) {
        // A camera that keeps what earlier cameras drew must start its image from it, or its
        // effects would hand a black background on to the screen.
        const GLuint from =
            finalTexture ? m_resources->Framebuffer(*finalTexture) : m_screenTarget.framebuffer;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, imageFb);
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(static_cast<GLint>(px.x), static_cast<GLint>(px.y),
                          static_cast<GLint>(px.x + px.width), static_cast<GLint>(px.y + px.height), 0, 0, w,
                          h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    DrawScene(camera, {imageFb, Rect(0, 0, px.width, px.height)});
    RunImageEffects(camera, image);
    RenderTexture::ReleaseTemporary(image);
}

// Sends what stays the same for a whole camera. Uniforms persist in a program, so cameraSerial
// notes whose values it holds, and DrawItem and DrawProjectors call this only when that differs
// from m_cameraSerial. The program must be in use; a location below 0 means it lacks that uniform.
void RenderModule::SetCameraUniforms(GLProgram& p) {
    p.cameraSerial = m_cameraSerial;
    if (p.uView >= 0)
        glUniformMatrix4fv(p.uView, 1, GL_FALSE, m_view.m);
    if (p.uProj >= 0)
        glUniformMatrix4fv(p.uProj, 1, GL_FALSE, m_proj.m);
    if (p.uLightDir >= 0)
        glUniform3f(p.uLightDir, m_lightDir.x, m_lightDir.y, m_lightDir.z);
    if (p.uLightColor >= 0)
        glUniform3f(p.uLightColor, m_lightColor.x, m_lightColor.y, m_lightColor.z);
    const RenderSettings& s = *m_settings;
    if (p.uAmbient >= 0)
        glUniform3f(p.uAmbient, s.ambientLight.r, s.ambientLight.g, s.ambientLight.b);
    if (p.uFogColor >= 0)
        glUniform4f(p.uFogColor, s.fogColor.r, s.fogColor.g, s.fogColor.b, s.fogColor.a);
    if (p.uFog >= 0)
        glUniform3f(p.uFog, s.fogStartDistance, s.fogEndDistance, s.fog ? 1.0f : 0.0f);
    if (p.uCameraPos >= 0)
        glUniform3f(p.uCameraPos, m_cameraPosition.x, m_cameraPosition.y, m_cameraPosition.z);
    if (p.uDepthParams >= 0)
        glUniform4f(p.uDepthParams, m_cameraNear, m_cameraFar, m_cameraOrthographic ? 1.0f : 0.0f, 0.0f);
    if (p.uTime >= 0)
        glUniform1f(p.uTime, m_time);
    // Scene shaders that mirror the sky (the water) get the scene's gradient.
    if (p.uSkyTop >= 0)
        glUniform4f(p.uSkyTop, s.skyTopColor.r, s.skyTopColor.g, s.skyTopColor.b, s.skyTopColor.a);
    if (p.uSkyBottom >= 0)
        glUniform4f(p.uSkyBottom, s.skyBottomColor.r, s.skyBottomColor.g, s.skyBottomColor.b,
                    s.skyBottomColor.a);
}

void RenderModule::DrawSky(const Camera&) {
    if (!m_skyProgram->Ready())
        return;
    SetState(kBlendOff, false, false, false);
    glUseProgram(m_skyProgram->id());
    m_currentProgram = m_skyProgram.get();
    const Color top = m_settings->skyTopColor, bottom = m_settings->skyBottomColor;
    glUniform4f(m_skyProgram->uSkyTop, top.r, top.g, top.b, top.a);
    glUniform4f(m_skyProgram->uSkyBottom, bottom.r, bottom.g, bottom.b, bottom.a);
    glBindVertexArray(m_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++m_stats.drawCalls;
}

// Draws one camera into the given target. The matrices, m_drawTarget and the depth mode set here
// are what DrawItem, DrawProjectors and KeepCameraDepth go by, so these need this method to have
// run first.
void RenderModule::DrawScene(Camera& camera, const Target& target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    const Rect& vp = target.viewport;
    glViewport(static_cast<GLint>(vp.x), static_cast<GLint>(vp.y), static_cast<GLsizei>(vp.width),
               static_cast<GLsizei>(vp.height));
    // glClear ignores the viewport but obeys the scissor; without it a split-screen camera would
    // clear its neighbour's half.
    glScissor(static_cast<GLint>(vp.x), static_cast<GLint>(vp.y), static_cast<GLsizei>(vp.width),
              static_cast<GLsizei>(vp.height));
    glEnable(GL_SCISSOR_TEST);

    m_view = camera.worldToCameraMatrix();
    m_proj = camera.projectionMatrix();
    m_cameraPosition = camera.transform()->position();
    m_cameraNear = camera.nearClipPlane;
    m_cameraFar = camera.farClipPlane;
    m_cameraOrthographic = camera.orthographic;
    // A new serial puts every program out of date at once; each gets this camera's uniforms at its
    // next draw.
    ++m_cameraSerial;
    m_currentProgram = nullptr;
    m_drawTarget = target;
    m_transparentPass = false;
    // The depth-texture mode: kept only where the device can, the target has depth to keep and
    // the camera draws its own shaders (a replacement draws no surface that would read it).
    const bool wantsDepth = (camera.depthTextureMode & DepthTextureDepth) != 0 &&
                            !camera.replacementShader() && RenderTexture::SupportsDepthTextures() &&
                            target.depth && m_depthFramebuffer;
    m_cameraDepth = wantsDepth ? CameraDepth::Wanted : CameraDepth::None;

    const Color bg = camera.backgroundColor;
    glDepthMask(GL_TRUE);
    m_state.depthWrite = 1;
    switch (camera.clearFlags) {
    case CameraClearFlags::Skybox:
        if (m_settings->sky) {
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            DrawSky(camera);
            break;
        }
        // With the sky switched off in the settings, Skybox clears like SolidColor.
        [[fallthrough]];
    case CameraClearFlags::SolidColor:
        glClearColor(bg.r, bg.g, bg.b, bg.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        break;
    case CameraClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        break;
    case CameraClearFlags::Nothing:
        break;
    }

    // The draw list: one item per renderer and material, sorted by queue, then by order; opaque
    // items by shader and material to save state changes, transparent ones back to front.
    const Shader* replacement = camera.replacementShader().get();
    const Frustum frustum(m_proj * m_view);
    const uint32_t mask = static_cast<uint32_t>(camera.cullingMask);
    m_items.clear();
    for (uint32_t i = 0; i < m_objects.size(); ++i) {
        const Object& o = m_objects[i];
        if (!(o.layerBit & mask) || !frustum.Overlaps(o.center, o.extents))
            continue;
        const auto& materials = o.renderer->materials;
        for (uint32_t m = 0; m < materials.size(); ++m) {
            const Material* mat = materials[m].get();
            if (!mat)
                continue;
            const Shader* shader = replacement ? replacement : mat->shader().get();
            // Effect shaders belong to Blit and are not drawn on meshes.
            if (!shader || shader->isEffect())
                continue;
            const int queue = std::clamp(replacement ? RenderQueue::Geometry : mat->renderQueue(), 0, 0xFFFF);
            // The order is signed and the key is not: adding 32768 turns -1 into 32767 and 0 into
            // 32768, so negative orders still come first.
            const uint64_t order =
                static_cast<uint64_t>(std::clamp(o.renderer->sortingOrder + 32768, 0, 0xFFFF));
            uint32_t low;
            if (queue >= RenderQueue::Transparent) {
                const Vector4 eye = m_view * Vector4(o.center, 1.0f);
                // The eye looks along -z, so -eye.z is the distance ahead. The complement turns
                // the order round: distance 2.0 gives 0xBFFFFFFF and 1.0 gives 0xC07FFFFF, so the
                // farther item is drawn first.
                low = ~FloatKey(-eye.z);
            } else {
                // Baked and realtime Lit are two programs: keep each one's draws together.
                const uint32_t variant = !replacement && BakedLightmap(o, *shader) ? 1u : 0u;
                // The top 8 bits hold the shader id and the baked bit (id 3 with a lightmap gives
                // 7), so ids must stay below 128. The other 24 come from the material's address
                // and only group equal materials; the order among different ones does not matter.
                low = (((static_cast<uint32_t>(shader->id()) << 1) | variant) << 24) |
                      static_cast<uint32_t>((reinterpret_cast<uintptr_t>(mat) >> 4) & 0xFFFFFF);
            }
            // From the top 16 bits of queue, 16 of order and 32 of low, so the queue decides first
            // and shader or distance last. Queue 2000 with order 0 starts with 0x07D08000.
            m_items.push_back({(static_cast<uint64_t>(queue) << 48) | (order << 32) | low, i, m});
        }
    }
    // std::sort is not stable; without the tie-break, items with equal keys could change places
    // between frames and flicker.
    std::sort(m_items.begin(), m_items.end(), [](const Item& a, const Item& b) {
        return a.key != b.key ? a.key < b.key
                              : (a.object != b.object ? a.object < b.object : a.material < b.material);
    });

    // Kept across both loops: the opaque one leaves i at the first transparent item, where the
    // depth scan and the second loop start.
    size_t i = 0;
    constexpr uint64_t kTransparentKey = static_cast<uint64_t>(RenderQueue::Transparent) << 48;
    for (; i < m_items.size() && m_items[i].key < kTransparentKey; ++i)
        DrawItem(m_items[i], replacement);
    if (m_cameraDepth == CameraDepth::Wanted) {
        // Only the pixels under the boxes of the draws that will read the depth are copied; with
        // none of them in view there is no copy at all.
        m_depthRect[0] = m_depthRect[1] = m_depthRect[2] = m_depthRect[3] = 0;
        for (size_t k = i; k < m_items.size(); ++k)
            if (ReadsDepth(m_items[k], replacement))
                // A little more than the box: vertex stages (the water's swell) lift surfaces out of it.
                AddToDepthRect(m_objects[m_items[k].object].center,
                               m_objects[m_items[k].object].extents + Vector3(0.25f, 0.25f, 0.25f));
        if (m_depthRect[2] <= m_depthRect[0])
            m_cameraDepth = CameraDepth::None;
    }
    // Projectors blend onto what the opaque items drew, before the transparent items cover it.
    if (!replacement)
        DrawProjectors(camera);
    m_transparentPass = true;
    for (; i < m_items.size(); ++i)
        DrawItem(m_items[i], replacement);
    m_transparentPass = false;

    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

void RenderModule::ApplyDefaults(GLProgram& p, const Shader& shader) {
    // Programs are shared by materials: give every property a material may leave out its default.
    switch (shader.id()) {
    case BuiltinShader::RapidBlur:
        glUniform1f(p.Location("_DownSampleValue"), 1.0f);
        break;
    case BuiltinShader::PostProcess:
        glUniform1f(p.Location("_Saturation"), 1.0f);
        glUniform1f(p.Location("_Contrast"), 1.0f);
        glUniform4f(p.Location("_Tint"), 1, 1, 1, 1);
        break;
    case BuiltinShader::ProjectorShadow:
        if (p.uShadowStrength >= 0)
            glUniform1f(p.uShadowStrength, 0.6f);
        break;
    case BuiltinShader::Ghost:
        glUniform4f(p.Location("_RimColor"), 1, 1, 1, 0.9f);
        glUniform1f(p.Location("_RimPower"), 2.0f);
        break;
    case BuiltinShader::Water:
        glUniform4f(p.Location("_ShallowColor"), 0.45f, 0.78f, 0.80f, 0.35f);
        glUniform4f(p.Location("_FoamColor"), 1, 1, 1, 0.9f);
        glUniform1f(p.Location("_FoamDepth"), 0.35f);
        glUniform1f(p.Location("_DepthFade"), 2.5f);
        glUniform1f(p.Location("_RippleScale"), 1.0f);
        glUniform1f(p.Location("_Reflection"), 0.5f);
        glUniform1f(p.Location("_WaveHeight"), 0.05f);
        break;
    default:
        break;
    }
}

// Sends defaults, then the fixed fields, then the named properties, to the program in use. A
// mainTexture passed in, such as a renderer's override, goes before the material's own.
void RenderModule::ApplyMaterial(GLProgram& p, const Material& mat, const Shader& shader,
                                 Texture* mainTexture) {
    ApplyDefaults(p, shader);
    if (p.uColor >= 0)
        glUniform4f(p.uColor, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
    if (p.uMainTexST >= 0) {
        const Vector4& st = mat.mainTextureScaleOffset;
        glUniform4f(p.uMainTexST, st.x, st.y, st.z, st.w);
    }
    if (p.uMainTex >= 0) {
        Texture* tex = mainTexture ? mainTexture : mat.mainTexture.get();
        if (!tex && shader.id() == BuiltinShader::Particle)
            tex = &m_resources->defaultParticleTexture();
        m_resources->BindTexture(0, tex);
    }
    // Unit 0 has the main texture and unit 1 the shadow texture. Others take 2 and up in property
    // order and stop below kLightmapUnit, which DrawItem binds; a texture that finds no unit left
    // is skipped.
    int unit = 2;
    for (const Material::Property& prop : mat.properties()) {
        const GLint loc = p.Location(prop.name);
        if (loc < 0)
            continue;
        switch (prop.kind) {
        case Material::PropertyKind::Float:
            glUniform1f(loc, prop.value.x);
            break;
        case Material::PropertyKind::Vector:
            glUniform4f(loc, prop.value.x, prop.value.y, prop.value.z, prop.value.w);
            break;
        case Material::PropertyKind::Texture:
            if (loc == p.uShadowTex) {
                m_resources->BindTexture(1, prop.texture.get());
            } else if (unit < GLProgram::kLightmapUnit) {
                m_resources->BindTexture(unit, prop.texture.get());
                glUniform1i(loc, unit++);
            }
            break;
        }
    }
}

// Null means realtime light: another shader than Lit, no second uv set, or an index that is
// negative or past the list. DrawScene asks for the sort key and DrawItem for the program, so both
// get the same answer.
Texture* RenderModule::BakedLightmap(const Object& o, const Shader& shader) const {
    const int index = o.renderer->lightmapIndex;
    if (shader.id() != BuiltinShader::Lit || index < 0 || (*o.mesh)->uv2.empty())
        return nullptr;
    const std::vector<LightmapData>& maps = *m_lightmaps;
    return index < static_cast<int>(maps.size()) ? maps[static_cast<size_t>(index)].lightmapColor.get()
                                                 : nullptr;
}

void RenderModule::DrawItem(const Item& item, const Shader* replacement) {
    const Object& o = m_objects[item.object];
    const Material& mat = *o.renderer->materials[item.material];
    const Shader& shader = replacement ? *replacement : *mat.shader();
    Texture* lightmap = replacement ? nullptr : BakedLightmap(o, shader);
    GLProgram* p = lightmap ? m_litLightmapProgram.get() : DrawProgram(shader);
    if (!p || !p->Ready())
        return;
    const GLResources::GLMesh* gm = m_resources->Mesh(*o.mesh, m_frame);
    if (!gm)
        return;
    if (p != m_currentProgram) {
        glUseProgram(p->id());
        m_currentProgram = p;
    }
    if (p->cameraSerial != m_cameraSerial)
        SetCameraUniforms(*p);

    const bool blended = !replacement && mat.renderQueue() >= RenderQueue::Transparent;
    switch (shader.id()) {
    case BuiltinShader::Sprite:
    case BuiltinShader::Text:
        SetState(kBlendAlpha, false, true, false);
        break;
    case BuiltinShader::Particle:
        SetState(mat.GetFloat("_Additive") > 0.5f ? kBlendAdd : kBlendAlpha, false, true, false);
        break;
    case BuiltinShader::Ghost:
        // Blended, but writing depth and culling back faces: drawn back to front, each piece
        // shows its near side only, and whatever opaque stands in front of it (the player's car)
        // hides it.
        SetState(blended ? kBlendAlpha : kBlendOff, true, true, true);
        break;
    default:
        SetState(blended ? kBlendAlpha : kBlendOff, !blended, true, !blended);
        break;
    }
    if (p->uModel >= 0)
        glUniformMatrix4fv(p->uModel, 1, GL_FALSE, o.model.m);
    ApplyMaterial(*p, mat, shader, o.renderer->mainTextureOverride());
    if (lightmap) {
        const Vector4& st = o.renderer->lightmapScaleOffset;
        glUniform4f(p->uLightmapST, st.x, st.y, st.z, st.w);
        m_resources->BindTexture(GLProgram::kLightmapUnit, lightmap);
    }
    glBindVertexArray(gm->vao);
    glDrawElements(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr);
    ++m_stats.drawCalls;
}

// Draws the meshes in the camera's view again for each projector, with the projector's material
// and matrix. The cost is one more draw for each pair of projector and visible mesh.
void RenderModule::DrawProjectors(const Camera& camera) {
    const uint32_t mask = static_cast<uint32_t>(camera.cullingMask);
    const Frustum frustum(m_proj * m_view);
    for (Projector* pr : Projector::enabledProjectors()) {
        const Material* mat = pr->material.get();
        if (!mat || !mat->shader() || !pr->isActiveAndEnabled())
            continue;
        GLProgram* p = Program(*mat->shader(), 0);
        // Only a shader that takes a projector matrix can be used here; others are passed over.
        if (!p || p->uProjector < 0)
            continue;
        glUseProgram(p->id());
        m_currentProgram = p;
        if (p->cameraSerial != m_cameraSerial)
            SetCameraUniforms(*p);
        const Matrix4x4 projector = pr->projectionMatrix() * pr->worldToProjectorMatrix();
        glUniformMatrix4fv(p->uProjector, 1, GL_FALSE, projector.m);
        ApplyMaterial(*p, *mat, *mat->shader());
        // Drawn over the receivers' own surfaces: equal depth passes, nothing is written.
        SetState(kBlendAlpha, false, true, true);
        // GL_LESS, used for the other draws, would reject a surface at the depth it wrote itself.
        // m_state does not track the depth function, so it is set back after each projector.
        glDepthFunc(GL_LEQUAL);
        const uint32_t ignore = static_cast<uint32_t>(pr->ignoreLayers);
        for (const Object& o : m_objects) {
            // A receiver must be in the camera's mask, outside the projector's ignored layers, and
            // of kind Mesh.
            if (!(o.layerBit & mask) || (o.layerBit & ignore) || o.renderer->kind() != RendererKind::Mesh ||
                !frustum.Overlaps(o.center, o.extents))
                continue;
            const GLResources::GLMesh* gm = m_resources->Mesh(*o.mesh, m_frame);
            if (!gm)
                continue;
            glUniformMatrix4fv(p->uModel, 1, GL_FALSE, o.model.m);
            glBindVertexArray(gm->vao);
            glDrawElements(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr);
            ++m_stats.drawCalls;
        }
        glDepthFunc(GL_LESS);
    }
}

void RenderModule::DrawGizmos() {
    // Editor shapes over the main camera's picture, on top of it: the markers of a side-on
    // level lie inside the road they mark.
    Camera* camera = Camera::main();
    if (Gizmos::records().empty() || !camera || camera->targetTexture) {
        Gizmos::Clear();
        return;
    }
    Gizmos::Tessellate(m_gizmoLines, m_gizmoTriangles, m_gizmoSpheres);
    Gizmos::Clear();
    GLProgram* p = Program(*Shader::Get(BuiltinShader::VertexColor), 0);
    const Rect px = camera->pixelRect();
    if (!p || px.width < 1 || px.height < 1)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, m_device->screenFramebuffer());
    glViewport(static_cast<GLint>(px.x), static_cast<GLint>(px.y), static_cast<GLsizei>(px.width),
               static_cast<GLsizei>(px.height));
    m_view = camera->worldToCameraMatrix();
    m_proj = camera->projectionMatrix();
    ++m_cameraSerial;
    glUseProgram(p->id());
    m_currentProgram = p;
    SetCameraUniforms(*p);
    if (p->uFog >= 0)
        glUniform3f(p->uFog, 0, 0, 0); // markers keep their colour at any distance
    if (p->uColor >= 0)
        glUniform4f(p->uColor, 1, 1, 1, 1);
    const Matrix4x4 identity = Matrix4x4::identity;
    if (p->uModel >= 0)
        glUniformMatrix4fv(p->uModel, 1, GL_FALSE, identity.m);
    SetState(kBlendAlpha, false, false, false);
    // Solid shapes, then the spheres, then the lines over both.
    auto draw = [&](const std::vector<GizmoVertex>& list, GLenum mode) {
        if (list.empty())
            return;
        glBindVertexArray(m_gizmoVao);
        glBindBuffer(GL_ARRAY_BUFFER, m_gizmoVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.size() * sizeof(GizmoVertex)), list.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(mode, 0, static_cast<GLsizei>(list.size()));
        ++m_stats.drawCalls;
    };
    draw(m_gizmoTriangles, GL_TRIANGLES);
    DrawGizmoSpheres(px.height);
    if (!m_gizmoLines.empty()) {
        glUseProgram(p->id());
        m_currentProgram = p;
        draw(m_gizmoLines, GL_LINES);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

void RenderModule::DrawGizmoSpheres(float viewportHeight) {
    if (m_gizmoSpheres.empty())
        return;
    if (!m_gizmoSphereProgram) {
        m_gizmoSphereProgram = std::make_unique<GLProgram>();
        const GLShaderSource src = GizmoSphereShaderSource();
        m_gizmoSphereProgram->Defer("gizmo spheres", src.vertex, src.fragment, m_programCache.get());
    }
    GLProgram& p = *m_gizmoSphereProgram;
    if (!p.Ready())
        return;
    if (!m_sphereVao) {
        glGenVertexArrays(1, &m_sphereVao);
        glGenBuffers(1, &m_sphereInstances);
        glBindVertexArray(m_sphereVao);
        glBindBuffer(GL_ARRAY_BUFFER, m_sphereInstances);
        static_assert(offsetof(GizmoSphere, radius) == offsetof(GizmoSphere, center) + 3 * sizeof(float),
                      "the radius follows the centre: one vec4 an instance");
        constexpr GLsizei stride = sizeof(GizmoSphere);
        glEnableVertexAttribArray(5);
        glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(GizmoSphere, center)));
        glVertexAttribDivisor(5, 1);
        glEnableVertexAttribArray(6);
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(GizmoSphere, color)));
        glVertexAttribDivisor(6, 1);
    }
    glUseProgram(p.id());
    m_currentProgram = &p;
    SetCameraUniforms(p);
    if (p.uColor >= 0)
        glUniform4f(p.uColor, 1, 1, 1, 1);
    glUniform1f(p.Location("uViewportHeight"), viewportHeight);
    glUniform1f(p.Location("uMinPixelRadius"), kGizmoMinPixelRadius);
    glBindVertexArray(m_sphereVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_sphereInstances);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_gizmoSpheres.size() * sizeof(GizmoSphere)),
                 m_gizmoSpheres.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(m_gizmoSpheres.size()));
    ++m_stats.drawCalls;
}

// Passes the image along m_effects: each effect reads src and writes a new temporary, the last one
// the camera's target or, for null, the screen. A temporary is released once the next effect has
// read it; image itself belongs to RenderCamera.
void RenderModule::RunImageEffects(Camera& camera, RenderTexture* image) {
    const int w = image->width(), h = image->height();
    RenderTexture* finalTexture = camera.targetTexture.get();
    RenderTexture* src = image;
    bool srcIsTemporary = false;
    for (size_t i = 0; i < m_effects.size(); ++i) {
        const bool last = i + 1 == m_effects.size();
        RenderTexture* dst = last ? finalTexture : RenderTexture::GetTemporary(w, h, 0);
        // Blit counts its writes to the watched target, which shows whether the effect drew at
        // all. The screen needs a flag of its own, because a null m_watchedTarget also means that
        // nothing is watched.
        m_watchedTarget = dst;
        m_watchScreen = dst == nullptr;
        m_watchedWrites = 0;
        m_effects[i]->OnRenderImage(src, dst);
        const bool wrote = m_watchedWrites > 0;
        m_watchedTarget = nullptr;
        m_watchScreen = false;
        // If the second of three effects draws nothing, its temporary goes back and the third
        // reads the first one's result. If the last draws nothing, a plain copy still brings the
        // image to the target.
        if (!wrote) {
            // An effect that drew nothing passes its image on.
            if (last)
                Blit(src, dst, nullptr, -1);
            else
                RenderTexture::ReleaseTemporary(dst);
            continue;
        }
        if (srcIsTemporary)
            RenderTexture::ReleaseTemporary(src);
        src = dst;
        // The last effect's output is the final target, not a temporary, and must not be released.
        srcIsTemporary = !last;
    }
    if (srcIsTemporary)
        RenderTexture::ReleaseTemporary(src);
}

// Draws source over the whole destination with the passes of the material's shader, or as a plain
// copy when there is no material or its shader is not an effect. Blending is off, so each pass
// replaces what the one before drew.
void RenderModule::Blit(Texture* source, RenderTexture* destination, const Material* material, int pass) {
    if ((destination == nullptr && m_watchScreen) || (destination && destination == m_watchedTarget))
        ++m_watchedWrites;
    if (!source)
        return;
    ++m_stats.blits;
    RenderTexture* copy = nullptr;
    if (destination && source == destination) {
        // Reading and writing one texture is undefined in GL: read from a copy.
        copy = RenderTexture::GetTemporary(destination->width(), destination->height(), 0,
                                           destination->format());
        // Goes one level deep only, as the copy is a different texture from the source.
        Blit(source, copy, nullptr, -1);
        source = copy;
    }
    const Shader* shader = material ? material->shader().get() : nullptr;
    if (!shader || !shader->isEffect())
        shader = Shader::Get(BuiltinShader::BlitCopy).get();
    // With three passes, -1 runs 0 to 2 and 1 runs only itself; 5 is logged and runs pass 0.
    int first = pass < 0 ? 0 : pass, last = pass < 0 ? shader->passCount() - 1 : pass;
    if (pass >= shader->passCount()) {
        Debug::Log("Graphics.Blit: shader '" + shader->name() + "' has no pass " + std::to_string(pass));
        first = last = 0;
    }
    const Target t = ResolveTarget(destination);
    // Bound only now, since the nested copy above leaves its own target bound.
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glViewport(static_cast<GLint>(t.viewport.x), static_cast<GLint>(t.viewport.y),
               static_cast<GLsizei>(t.viewport.width), static_cast<GLsizei>(t.viewport.height));
    glDisable(GL_SCISSOR_TEST);
    SetState(kBlendOff, false, false, false);
    glBindVertexArray(m_emptyVao);
    for (int p = first; p <= last; ++p) {
        GLProgram* program = Program(*shader, p);
        if (!program)
            continue;
        glUseProgram(program->id());
        m_currentProgram = program;
        // After a fall back to BlitCopy the material's properties belong to another shader, so
        // only defaults are sent.
        if (material && material->shader().get() == shader)
            ApplyMaterial(*program, *material, *shader);
        else
            ApplyDefaults(*program, *shader);
        // Follows ApplyMaterial, which may have bound the material's own texture to unit 0; the
        // source has to win.
        m_resources->BindTexture(0, source);
        // A source of 200x100 sends 0.005, 0.01, 200 and 100, so a shader can step by single
        // texels.
        if (program->uMainTexTexelSize >= 0)
            glUniform4f(program->uMainTexTexelSize, 1.0f / source->width(), 1.0f / source->height(),
                        static_cast<float>(source->width()), static_cast<float>(source->height()));
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glBindVertexArray(0);
    if (copy)
        RenderTexture::ReleaseTemporary(copy);
}

void RenderModule::Finish() const {
    // Blocks until the GPU has done all the work submitted so far.
    glFinish();
}

bool RenderModule::ReadScreen(ImageRGBA& image) const {
    return m_device->ReadScreen(image);
}

bool RenderModule::SaveScreenshot(const std::string& path, std::string& error) const {
    ImageRGBA image;
    if (!m_device->ReadScreen(image)) {
        error = "the frame could not be read back";
        return false;
    }
    // Cameras may clear to transparent colours; a screenshot shows what the window shows.
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        image.pixels[i] = 255;
    return ImageFile::WritePNG(path, image, &error);
}

int RenderModule::overlayWidth() const {
    return m_device->width();
}

int RenderModule::overlayHeight() const {
    return m_device->height();
}

void RenderModule::ClearOverlayStencil() {
    glBindFramebuffer(GL_FRAMEBUFFER, m_device->screenFramebuffer());
    glDisable(GL_SCISSOR_TEST);
    // Clearing the stencil obeys its write mask, so all bits are opened first.
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
}

// Draws a triangle list in screen pixels, with y = 0 at the bottom, in call order and without a
// depth test. The stencil and colour mask are put back at the end, as m_state does not track them.
void RenderModule::DrawOverlayTriangles(std::span<const OverlayVertex> vertices, const OverlayDrawState& st) {
    if (vertices.size() < 3)
        return;
    const Shader& shader =
        *Shader::Get(st.shader == OverlayShader::Text ? BuiltinShader::Text : BuiltinShader::Sprite);
    GLProgram* p = Program(shader, 0);
    if (!p)
        return;
    const int w = m_device->width(), h = m_device->height();
    glBindFramebuffer(GL_FRAMEBUFFER, m_device->screenFramebuffer());
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    SetState(kBlendAlpha, false, false, false);
    glUseProgram(p->id());
    m_currentProgram = p;
    p->cameraSerial = 0; // our matrices replace the camera's: the next camera sends its own again
    const Matrix4x4 proj = Matrix4x4::Ortho(0, static_cast<float>(w), 0, static_cast<float>(h), -1, 1);
    glUniformMatrix4fv(p->uModel, 1, GL_FALSE, Matrix4x4::identity.m);
    glUniformMatrix4fv(p->uView, 1, GL_FALSE, Matrix4x4::identity.m);
    glUniformMatrix4fv(p->uProj, 1, GL_FALSE, proj.m);
    if (p->uMainTexST >= 0)
        glUniform4f(p->uMainTexST, 1, 1, 0, 0);
    if (p->uColor >= 0)
        glUniform4f(p->uColor, 1, 1, 1, 1);
    // Sent on each call, since overlay draws share these programs and a program keeps its last
    // value.
    if (const GLint clip = p->Location("_AlphaClip"); clip >= 0)
        glUniform1f(clip, st.alphaClip);
    if (const GLint dilate = p->Location("_Dilate"); dilate >= 0)
        glUniform1f(dilate, st.dilate);
    m_resources->BindTexture(0, st.texture);

    const bool stencil =
        st.stencilTest != OverlayStencilTest::Always || st.stencilOp != OverlayStencilOp::Keep;
    if (stencil) {
        glEnable(GL_STENCIL_TEST);
        const GLenum func = st.stencilTest == OverlayStencilTest::Equal      ? GL_EQUAL
                            : st.stencilTest == OverlayStencilTest::NotEqual ? GL_NOTEQUAL
                                                                             : GL_ALWAYS;
        glStencilFunc(func, st.stencilRef, 0xFF);
        const GLenum op = st.stencilOp == OverlayStencilOp::Increment   ? GL_INCR
                          : st.stencilOp == OverlayStencilOp::Decrement ? GL_DECR
                                                                        : GL_KEEP;
        // The stencil changes only where the test passes. For nested masks, Equal with reference 1
        // and Increment raises 1 to 2 under the shape, so its contents test for 2; Equal with 2
        // and Decrement takes it back.
        glStencilOp(GL_KEEP, GL_KEEP, op);
        glStencilMask(0xFF);
    }
    // A mask shape can mark the stencil without being seen.
    if (!st.colorWrite)
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);

    glBindVertexArray(m_overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_overlayVbo);
    const size_t bytes = vertices.size_bytes();
    // Draws append to one buffer. When the next does not fit, new storage replaces the old, which
    // the GPU may still be reading, and writing starts again at 0. The size is at least 1048576
    // bytes, or four times the request: 400000 bytes give 1600000.
    if (m_overlayOffset + bytes > m_overlayCapacity) {
        m_overlayCapacity = std::max<size_t>({m_overlayCapacity, bytes * 4, size_t(1) << 20});
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_overlayCapacity), nullptr, GL_STREAM_DRAW);
        m_overlayOffset = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(m_overlayOffset), static_cast<GLsizeiptr>(bytes),
                    vertices.data());
    // The offset is a sum of whole vertices, so the division is exact: after a first draw of 6
    // vertices the next starts at vertex 6.
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(m_overlayOffset / sizeof(OverlayVertex)),
                 static_cast<GLsizei>(vertices.size()));
    m_overlayOffset += bytes;
    ++m_stats.drawCalls;
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // The colour mask also holds for glClear, so leaving it off would keep the next frame from
    // being cleared.
    if (!st.colorWrite)
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (stencil) {
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glDisable(GL_STENCIL_TEST);
    }
}
