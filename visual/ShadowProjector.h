#pragma once
// The car's projected shadow. An orthographic light camera on this object draws the shadow
// casters black into a small render texture with a replacement shader, and the projector on
// the same object lays that texture over the ground. Both are refitted every frame around the
// casters, so the texture's pixels are spent on them alone. The light's direction is the
// object's forward axis, set in the scene.

#include "foundation/PelArg.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Bounds.h"

#include <memory>
#include <string>
#include <vector>

class Camera;
class Projector;
class Reflector;
class RenderTexture;
class Renderer;
class Shader;

class ShadowProjector : public Component {
public:
    Ref<Projector> _projector;
    Ref<Camera> _lightCamera; // assigned in the scene: the scene does the whole set-up itself
    std::shared_ptr<RenderTexture> _shadowTex;
    // Only grows; entries read as null once their objects are destroyed.
    std::vector<Ref<Renderer>> _shadowCasterList;
    float boundsOffset = 1.0f; // margin on every half-extent of the casters' box
    // The replacement shader by name (shaders are built in, found by name).
    std::string shadowReplaceShader = "Hidden/ShadowCaster";
    int layer_ShadowCaster = 0;    // the light camera's culling mask
    int layer_ProjectorIgnore = 0; // layers the shadow never lands on

    void Start() override;
    void LateUpdate() override;
    static void Reflect(Reflector& r);

    // The box the light was last fitted to (casters' union plus the margin).
    const Bounds& fittedBounds() const { return m_fitted; }

private:
    void OnShadowObject(const PelArg& arg);
    void Refit();

    Bounds m_fitted;
};
