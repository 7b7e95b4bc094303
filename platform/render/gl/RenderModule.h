#pragma once
// The renderer in the frame loop: after LateUpdate it draws every enabled camera in depth
// order (each followed by its image effects), then the overlays (UI, then the immediate-mode
// GUI), and presents. Headless runs simply have no RenderModule.

#include "platform/core/EngineModule.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Rect.h"
#include "platform/render/Gizmos.h"
#include "platform/render/Graphics.h"
#include "platform/render/OverlayRenderer.h"
#include "platform/render/RenderQuality.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Camera;
class Component;
class GLDevice;
class GLProgram;
class GLProgramCache;
class GLResources;
class ImGuiLayer;
class ImageEffect;
class Material;
class Mesh;
class Renderer;
class Shader;
struct ImageRGBA;
union SDL_Event;

class RenderModule final : public EngineModule, public GraphicsBackend, public OverlayRenderer {
public:
    explicit RenderModule(std::unique_ptr<GLDevice> device);
    ~RenderModule() override;

    bool OnBeginFrame(float unscaledDeltaTime) override;
    void OnRender() override;
    void OnEndFrame() override;

    // Window events from the event pump (the input backend polls SDL and hands them on); the
    // immediate-mode GUI sees every one of them.
    void HandleEvent(const SDL_Event& event);
    // True for a press, wheel turn or typed text the GUI takes (the pointer is over one of its
    // windows, or one of its fields has the keyboard): such events must not reach the game.
    bool GuiCaptures(const SDL_Event& event) const;

    // The last frame shown; PNG with opaque pixels.
    bool ReadScreen(ImageRGBA& image) const;
    // Waits until the GPU has done everything asked of it (benchmarks time whole frames).
    void Finish() const;
    bool SaveScreenshot(const std::string& path, std::string& error) const;

    // Drawn after the cameras, in the order added (the UI module draws its canvases here); the
    // immediate-mode GUI with every component's OnGUI comes after them.
    void AddOverlay(std::function<void()> draw) { m_overlays.push_back(std::move(draw)); }

    GLDevice& device() { return *m_device; }

    struct Stats {
        int cameras = 0;
        int drawCalls = 0;
        int blits = 0;
        int depthTextures = 0;      // cameras whose depth was kept for their shaders this frame
        float renderScale = 1;      // of the cameras' resolution this frame
        bool postProcessing = true; // whether a post-processing layer may draw its pass
        // Work this frame's draws did for the first time: programs built from their sources at
        // their first draw, meshes and textures sent to the GL, and the milliseconds each took.
        int programsBuilt = 0;
        double programBuildMs = 0;
        int meshUploads = 0;
        double meshUploadMs = 0;
        int textureUploads = 0;
        double textureUploadMs = 0;
        // Where the frame's drawing went on the game thread: the cameras, the overlays, the present.
        double camerasMs = 0, overlaysMs = 0, presentMs = 0;
    };
    const Stats& lastFrameStats() const { return m_stats; }

    // What the renderer may afford, measured from the frames' GL draw times (RenderQuality).
    // Starts in the mode GHOSTRIDGE_QUALITY names ("auto", "full", "low"), else automatic.
    RenderQuality& quality() { return m_quality; }
    // Tests stand in for the GL's clock: each frame's draw time in milliseconds comes from here.
    void SetDrawTimeSource(std::function<double()> source) { m_drawTimeSource = std::move(source); }

    void Blit(Texture* source, RenderTexture* destination, const Material* material, int pass) override;

    // 2D drawing for overlays onto the screen framebuffer; call from an overlay.
    int overlayWidth() const override;
    int overlayHeight() const override;
    void DrawOverlayTriangles(std::span<const OverlayVertex> vertices,
                              const OverlayDrawState& state) override;
    void ClearOverlayStencil() override;

private:
    struct Object {
        Renderer* renderer;
        const std::shared_ptr<Mesh>* mesh;
        Matrix4x4 model;
        Vector3 center;
        Vector3 extents;
        uint32_t layerBit;
    };
    struct Item {
        uint64_t key;
        uint32_t object;
        uint32_t material;
    };
    struct Target {
        unsigned framebuffer = 0;
        Rect viewport;
        bool depth = true; // has a depth buffer
    };

    void BuildPrograms();
    // Whether a shader's pass is built with the start-up set or at its first draw.
    static bool BuiltAtStartup(const Shader& shader, int pass);
    GLProgram* Program(const Shader& shader, int pass);
    // The program a scene draw uses: the shader's keyword variant when its keyword is on and,
    // if that variant reads the camera's depth, the depth is there to read.
    GLProgram* DrawProgram(const Shader& shader);
    // The camera depth-texture mode: whether this GL can render depth into a texture a shader
    // samples, and the copy of the camera's depth after its opaque queue.
    bool DetectDepthTextures();
    bool KeepCameraDepth();
    // Whether the item reads the camera's depth when drawn; widens m_depthRect by its box on screen.
    bool ReadsDepth(const Item& item, const Shader* replacement) const;
    void AddToDepthRect(const Vector3& center, const Vector3& extents);
    void CollectObjects();
    void RenderCamera(Camera& camera);
    void CollectEffects(const Camera& camera);
    // Draws the whole screen through a post-processing layer as its one effect.
    bool PostProcessesWholeScreen(const Camera& camera);
    // Takes the screen's depth buffer back from a post-processed frame's image and clears it.
    void ReturnScreenDepth(unsigned frameFramebuffer);
    void DrawScene(Camera& camera, const Target& target);
    // A screen camera's rectangle where it draws this frame: its pixel rect, scaled to the
    // internal resolution while the cameras draw into the smaller image.
    Rect DrawRect(const Camera& camera) const;
    // The frame's GL draw time: a timer query around the frame, read back a few frames later.
    void BeginDrawTimer();
    void EndDrawTimer();
    void DrawSky(const Camera& camera);
    void DrawItem(const Item& item, const Shader* replacement);
    // The renderer's lightmap when it draws with baked light (Lit, a map at its index, a second
    // uv set on its mesh); null when it draws with the realtime light.
    Texture* BakedLightmap(const Object& o, const Shader& shader) const;
    void DrawProjectors(const Camera& camera);
    void DrawGizmos();
    // The solid spheres of this frame's gizmos in one instanced draw (the buffers made at first use).
    void DrawGizmoSpheres(float viewportHeight);
    void RunImageEffects(Camera& camera, RenderTexture* image);
    void SetCameraUniforms(GLProgram& program);
    void ApplyMaterial(GLProgram& program, const Material& material, const Shader& shader,
                       Texture* mainTexture = nullptr);
    Target ResolveTarget(RenderTexture* destination) const;

    std::unique_ptr<GLDevice> m_device;
    std::unique_ptr<GLResources> m_resources;
    std::unique_ptr<GLProgramCache> m_programCache;                  // null: binaries are not kept
    std::vector<std::vector<std::unique_ptr<GLProgram>>> m_programs; // by built-in id, then pass
    std::unique_ptr<GLProgram> m_skyProgram;
    // Second variants by built-in id, then pass (empty for shaders without a variant keyword),
    // and whether each shader's keyword is on this frame.
    std::vector<std::vector<std::unique_ptr<GLProgram>>> m_variantPrograms;
    std::vector<char> m_variantOn;
    std::unique_ptr<GLProgram> m_litLightmapProgram;
    std::unique_ptr<ImGuiLayer> m_gui;
    unsigned m_emptyVao = 0;
    unsigned m_overlayVao = 0;
    unsigned m_overlayVbo = 0;
    // The overlay's vertices stream into one buffer, draw after draw; only when it is full does
    // it get new storage (the driver keeps the old one for draws still reading it).
    size_t m_overlayCapacity = 0;
    size_t m_overlayOffset = 0;
    unsigned m_gizmoVao = 0;
    unsigned m_gizmoVbo = 0;
    std::vector<GizmoVertex> m_gizmoLines;
    std::vector<GizmoVertex> m_gizmoTriangles;
    // Solid sphere markers, one instance each, streamed every frame; never under this radius on
    // screen, so they stay visible zoomed out.
    static constexpr float kGizmoMinPixelRadius = 1.5f;
    std::unique_ptr<GLProgram> m_gizmoSphereProgram;
    unsigned m_sphereVao = 0;
    unsigned m_sphereInstances = 0;
    std::vector<GizmoSphere> m_gizmoSpheres;

    std::vector<std::function<void()>> m_overlays;
    std::vector<Camera*> m_cameras;
    std::vector<Object> m_objects;
    std::vector<Item> m_items;
    std::vector<ImageEffect*> m_effects;
    std::vector<Component*> m_components;

    // The camera being drawn: its matrices and where a null Blit destination goes.
    Matrix4x4 m_view;
    Matrix4x4 m_proj;
    Vector3 m_cameraPosition;
    float m_cameraNear = 0.3f, m_cameraFar = 1000.0f;
    bool m_cameraOrthographic = false;
    float m_time = 0.0f; // scaled seconds, wrapped every hour so sines keep their precision
    // The depth-texture mode of the camera being drawn: not asked for (or not possible), asked
    // for and not yet kept, kept in m_depthTexture for this camera.
    enum class CameraDepth { None, Wanted, Kept };
    CameraDepth m_cameraDepth = CameraDepth::None;
    bool m_transparentPass = false;
    Target m_drawTarget;
    unsigned m_depthTexture = 0;
    unsigned m_depthFramebuffer = 0;
    int m_depthWidth = 0, m_depthHeight = 0;
    // Pixels of the target covered by the draws that read the depth: all the copy needs.
    int m_depthRect[4] = {0, 0, 0, 0}; // x0, y0, x1, y1
    unsigned m_cameraSerial = 0;
    Target m_screenTarget;
    // Where cameras that draw "to the screen" draw this frame: the screen, or the offscreen
    // image a post-processed camera finishes.
    unsigned m_screenFramebuffer = 0;
    GLProgram* m_currentProgram = nullptr;
    const RenderTexture* m_watchedTarget = nullptr;
    bool m_watchScreen = false;
    int m_watchedWrites = 0;

    // GL state as last set, so draws only change what differs; -1 is unknown.
    struct GLState {
        int blend = -1; // 0 off, 1 alpha, 2 additive
        int depthWrite = -1;
        int depthTest = -1;
        int cull = -1;
    };
    void SetState(int blend, bool depthWrite, bool depthTest, bool cull);
    void ApplyDefaults(GLProgram& program, const Shader& shader);
    GLState m_state;

    // The frame's light and scene settings.
    Vector3 m_lightDir;
    Vector3 m_lightColor;
    const struct RenderSettings* m_settings = nullptr;
    const std::vector<struct LightmapData>* m_lightmaps = nullptr;
    std::vector<Renderer*> m_renderers;

    uint64_t m_frame = 0;
    Stats m_stats;

    RenderQuality m_quality;
    std::function<double()> m_drawTimeSource;
    // While set, screen cameras draw into an image of the internal resolution: their rects scale by it.
    float m_drawScaleX = 1, m_drawScaleY = 1;
    bool m_drawScaled = false;
    static constexpr int kTimeQueries = 4;
    unsigned m_timeQueries[kTimeQueries] = {};
    bool m_timeQueryPending[kTimeQueries] = {};
    int m_timeQueryNext = 0;
    bool m_timeQueryActive = false;
};
