#pragma once
// Fits an orthographic light camera around a box (the shadow casters) or around another
// camera's view. The scratch corner lists are static and reused, so a fit every frame
// allocates nothing.

#include "platform/math/Bounds.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

#include <vector>

class Camera;

class ShadowUtils {
public:
    ShadowUtils() = delete;

    // Centres the camera on the box, then backs it off along its view until the whole box lies
    // in front of it; the view is as wide and high as the box seen in the camera's own axes.
    // The camera's rotation is kept.
    static void SetLightCamera(const Bounds& b, Camera& lightCamera);
    // The same fit around the view frustum of mainCamera (near to far plane).
    static void SetLightCamera(const Camera& mainCamera, Camera& lightCamera);

private:
    // Steps shared by both fits: the local points of the light camera are in s_lightSpace.
    static void FitToLocalPoints(Camera& lightCamera);

    static inline std::vector<Vector3> s_lightSpace;
    static inline std::vector<Vector4> s_frustumCorners;
};
