/*
 * Fits an orthographic light camera around a box or around another camera's view frustum. Both
 * SetLightCamera forms place the light at the middle of the volume, store its corners in light
 * space in s_lightSpace, and let FitToLocalPoints set the lens from them. The light's rotation is
 * used but not changed. The point lists are shared, so a call clears the ones it fills.
 */
#include "visual/ShadowUtils.h"

#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

#include <cmath>

namespace {
constexpr float kFloatMax = 3.4028235e38f;
}

void ShadowUtils::SetLightCamera(const Bounds& b, Camera& lightCamera) {
    Transform& t = *lightCamera.transform();
    // Moved first, since the corners below are measured from this position.
    t.SetPosition(b.center);
    s_lightSpace.clear();
    const Vector3 lo = b.min();
    const Vector3 hi = b.max();
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks one side: 5 is binary 101, giving hi.x, lo.y, hi.z.
        const Vector3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        s_lightSpace.push_back(t.InverseTransformPoint(corner));
    }
    FitToLocalPoints(lightCamera);
}

void ShadowUtils::SetLightCamera(const Camera& mainCamera, Camera& lightCamera) {
    const Transform& m = *mainCamera.transform();
    // Half the view height at depth 1: a field of view of 60 degrees gives tan 30 = 0.577.
    const float h = std::tan(mainCamera.fieldOfView * 3.14159265358979f / 360.0f);
    const float a = mainCamera.aspect();
    s_frustumCorners.clear();
    for (const float d : {mainCamera.nearClipPlane, mainCamera.farClipPlane}) {
        for (int i = 0; i < 4; ++i) {
            const float sx = (i == 0 || i == 3) ? -1.0f : 1.0f;
            const float sy = (i < 2) ? -1.0f : 1.0f;
            const Vector3 w = m.TransformPoint({sx * a * h * d, sy * h * d, d});
            s_frustumCorners.emplace_back(w.x, w.y, w.z, 1.0f);
        }
    }
    Vector3 nearCentre, farCentre;
    for (int i = 0; i < 4; ++i) {
        // Near corners fill 0 to 3 and far corners 4 to 7, so i + 4 is the same corner on the far
        // plane.
        const Vector4& n = s_frustumCorners[i];
        const Vector4& f = s_frustumCorners[i + 4];
        nearCentre += Vector3(n.x, n.y, n.z) * 0.25f;
        farCentre += Vector3(f.x, f.y, f.z) * 0.25f;
    }
    Transform& t = *lightCamera.transform();
    t.SetPosition((nearCentre + farCentre) * 0.5f);
    s_lightSpace.clear();
    for (const Vector4& c : s_frustumCorners)
        s_lightSpace.push_back(t.InverseTransformPoint({c.x, c.y, c.z}));
    // The greatest and least depth are tracked independently: letting a point lower the least
    // depth only when it does not raise the greatest misses the nearest corner whenever the
    // corners come in order of increasing depth.
    FitToLocalPoints(lightCamera);
}

void ShadowUtils::FitToLocalPoints(Camera& lightCamera) {
    float x = -kFloatMax, y = -kFloatMax, zmax = -kFloatMax, zmin = kFloatMax;
    for (const Vector3& p : s_lightSpace) {
        x = std::fmax(x, std::fabs(p.x));
        y = std::fmax(y, std::fabs(p.y));
        zmax = std::fmax(zmax, p.z);
        zmin = std::fmin(zmin, p.z);
    }
    Transform& t = *lightCamera.transform();
    if (zmin < 0) {
        // Back off so the camera starts at the box corner nearest the light.
        t.SetPosition(t.position() - t.forward() * std::fabs(zmin));
        // Depths of -3 to 3 move the camera back by 3 and put the far plane at 6.
        zmax -= zmin;
    }
    lightCamera.orthographic = true;
    // The fit is symmetric about the view axis: x 4 and y 2 give aspect 2 and a half-height of 2.
    // A set with no height takes aspect 1 instead of dividing by zero.
    lightCamera.SetAspect(y > 0 ? x / y : 1.0f);
    lightCamera.orthographicSize = y;
    lightCamera.nearClipPlane = 0;
    lightCamera.farClipPlane = std::fabs(zmax);
}
