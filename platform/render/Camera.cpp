/*
 * Turns a camera's transform, lens settings and viewport into view and projection matrices and
 * converts points between world, viewport and screen space. Screen conversions go through viewport
 * space, and pixelRect supplies both the pixel offset and, unless an aspect was set, the aspect
 * ratio. Nothing is cached, so a change to the transform, rect or target shows in the next call.
 * Enabled cameras share one static list, which OnEnable and OnDisable maintain and main searches.
 */
#include "platform/render/Camera.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Screen.h"
#include "platform/core/StaticReset.h"
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace {
// Built on first call, so the static initialiser below and later callers need no particular
// start-up order. The pointers don't own their cameras.
std::vector<Camera*>& Registry() {
    static std::vector<Camera*> cameras;
    return cameras;
}
[[maybe_unused]] const bool g_reset = (StaticReset::Register([] { Registry().clear(); }), true);

// Camera pose without scale: a scaled camera object must not stretch the view.
Matrix4x4 CameraToWorld(const Transform& t) {
    return Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one);
}
} // namespace

float Camera::aspect() const {
    // Zero and negative values mean no override.
    if (m_aspect > 0.0f)
        return m_aspect;
    const Rect r = pixelRect();
    // Uses the rounded pixel size; a viewport without height gives 1 instead of dividing by zero.
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

int Camera::targetWidth() const {
    return targetTexture ? targetTexture->width() : Screen::width();
}

int Camera::targetHeight() const {
    return targetTexture ? targetTexture->height() : Screen::height();
}

Rect Camera::pixelRect() const {
    const float w = static_cast<float>(targetWidth()), h = static_cast<float>(targetHeight());
    // Edges are clamped, not the size, so a part hanging outside the target is cut off: x -0.25
    // with width 0.5 on 800 pixels gives x 0 and width 200, not 400.
    const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    const float x1 = std::clamp(rect.xMax(), 0.0f, 1.0f), y1 = std::clamp(rect.yMax(), 0.0f, 1.0f);
    return Rect(std::round(x0 * w), std::round(y0 * h), std::round(std::max(x1 - x0, 0.0f) * w),
                std::round(std::max(y1 - y0, 0.0f) * h));
}

int Camera::pixelWidth() const {
    return static_cast<int>(pixelRect().width);
}

int Camera::pixelHeight() const {
    return static_cast<int>(pixelRect().height);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // Our world is left-handed; GL eye space looks down -z, hence the flip.
    return Matrix4x4::Scale({1, 1, -1}) * CameraToWorld(*transform()).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    const float a = aspect();
    if (orthographic)
        return Matrix4x4::Ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize,
                                orthographicSize, nearClipPlane, farClipPlane);
    return Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

// Divides by the half extent of the view at the point's depth. With a 60 degree field of view and
// z 10, halfH is about 5.77, so local y 5.77 lands at 1. In perspective a point behind the camera
// comes out mirrored, with negative z.
Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector3 local = CameraToWorld(*transform()).inverse().MultiplyPoint3x4(world);
    const float a = aspect();
    float halfH = orthographicSize;
    if (!orthographic) {
        const float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
        // Points on the camera plane have no projection; keep them finite.
        halfH = t * (std::fabs(local.z) > 1e-6f ? local.z : 1e-6f);
    }
    const float halfW = halfH * a;
    return {0.5f + 0.5f * local.x / halfW, 0.5f + 0.5f * local.y / halfH, local.z};
}

// Needs the distance in v.z: in perspective, z 0 gives the camera's own position whatever x and y
// are.
Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
    const float a = aspect();
    const float halfH = orthographic ? orthographicSize : std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad) * v.z;
    const Vector3 local((v.x * 2.0f - 1.0f) * halfH * a, (v.y * 2.0f - 1.0f) * halfH, v.z);
    return CameraToWorld(*transform()).MultiplyPoint3x4(local);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    const Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
    const Rect r = pixelRect();
    // An empty viewport yields 0 on that axis.
    return {r.width > 0 ? (s.x - r.x) / r.width : 0.0f, r.height > 0 ? (s.y - r.y) / r.height : 0.0f, s.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

void Camera::SetReplacementShader(std::shared_ptr<Shader> shader, std::string tag) {
    m_replacementShader = std::move(shader);
    m_replacementTag = std::move(tag);
}

void Camera::ResetReplacementShader() {
    m_replacementShader.reset();
    m_replacementTag.clear();
}

Camera* Camera::main() {
    for (Camera* c : Registry())
        if (c->CompareTag("MainCamera"))
            return c;
    return nullptr;
}

// This is the live list: enabling or disabling a camera while iterating over it invalidates the
// iterators.
const std::vector<Camera*>& Camera::allCameras() {
    return Registry();
}

void Camera::OnEnable() {
    auto& r = Registry();
    // A repeated call keeps the camera's place; disabling and enabling again moves it to the end,
    // which can change what main returns.
    if (std::find(r.begin(), r.end(), this) == r.end())
        r.push_back(this);
}

void Camera::OnDisable() {
    std::erase(Registry(), this);
}

// Erasing an absent pointer does nothing, so this works whether or not OnDisable ran first.
Camera::~Camera() {
    std::erase(Registry(), this);
}

// The aspect override, target texture and replacement shader are not registered here.
void Camera::Reflect(Reflector& r) {
    r.Field("orthographic", &Camera::orthographic);
    r.Field("orthographicSize", &Camera::orthographicSize);
    r.Field("fieldOfView", &Camera::fieldOfView);
    r.Field("nearClipPlane", &Camera::nearClipPlane);
    r.Field("farClipPlane", &Camera::farClipPlane);
    r.Field("depth", &Camera::depth);
    r.Field("cullingMask", &Camera::cullingMask);
    r.Field("depthTextureMode", &Camera::depthTextureMode);
    r.Field("clearFlags", &Camera::clearFlags);
    r.Field("backgroundColor", &Camera::backgroundColor);
    r.Field("rect", &Camera::rect);
    r.Field("allowHDR", &Camera::allowHDR);
    r.Field("allowMSAA", &Camera::allowMSAA);
}
