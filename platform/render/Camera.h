#pragma once
// A view into the scene: perspective or orthographic, drawn in depth order into its viewport
// of the screen or into its target texture. The renderer draws only the objects whose layer
// is in cullingMask. The camera looks along its transform's +z.

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector3.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"

#include <memory>
#include <string>
#include <vector>

// Values as content writes them (numbers in templates).
enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
// Bits of Camera::depthTextureMode.
enum DepthTextureMode : int { DepthTextureNone = 0, DepthTextureDepth = 1, DepthTextureDepthNormals = 2 };

class Camera final : public Component {
public:
    ~Camera() override;
    bool orthographic = false;
    float orthographicSize = 5.0f; // half the view height in world units
    float fieldOfView = 60.0f;     // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;   // lower depths draw first
    int cullingMask = -1; // bit per layer; -1 is everything
    // Extra buffers the camera renders for shaders (DepthTextureMode bits); depth makes the scene's
    // depth available to the transparent queue as "_CameraDepthTexture".
    int depthTextureMode = 0;
    // Skybox draws the scene's sky gradient, or backgroundColor when the scene has none.
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
    Rect rect{0, 0, 1, 1};                        // viewport, as fractions of the target
    std::shared_ptr<RenderTexture> targetTexture; // null: the screen
    bool allowHDR = false;                        // kept for content; the renderer draws 8-bit colour
    bool allowMSAA = false; // kept for content; anti-aliasing is the post-processing layer's FXAA

    // Width over height of the viewport unless set explicitly.
    float aspect() const;
    void SetAspect(float aspect) { m_aspect = aspect; }
    void ResetAspect() { m_aspect = -1.0f; }

    // The viewport in pixels of the target, origin bottom left.
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    int targetWidth() const;
    int targetHeight() const;

    // World to GL eye space (right-handed, looking down -z): the view matrix shaders get.
    Matrix4x4 worldToCameraMatrix() const;
    // GL clip space, depth -1..1.
    Matrix4x4 projectionMatrix() const;

    // Screen points are pixels of the target with the origin bottom left; viewport points run
    // 0..1. In both, z is the distance in world units in front of the camera.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;

    // Draws every renderer with this shader instead of its own (light cameras of projected
    // shadows). The tag is kept for content; all renderers are replaced.
    void SetReplacementShader(std::shared_ptr<Shader> shader, std::string tag);
    void ResetReplacementShader();
    const std::shared_ptr<Shader>& replacementShader() const { return m_replacementShader; }

    // The first enabled camera on an active object tagged "MainCamera"; null when none.
    static Camera* main();
    // Enabled cameras on active objects, in the order they were enabled.
    static const std::vector<Camera*>& allCameras();

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Reflector& r);

private:
    float m_aspect = -1.0f;
    std::shared_ptr<Shader> m_replacementShader;
    std::string m_replacementTag;
};
