/*
 * Collects caster renderers and keeps a light camera and a projector fitted around them. Start
 * gets the projector, builds the camera and its texture unless a camera is already assigned, and
 * subscribes to announcements; OnShadowObject adds to the caster list, and LateUpdate refits from
 * it. Camera and projector must keep the same lens values, or the texture would be laid down at
 * another scale than it was drawn.
 */
#include "visual/ShadowProjector.h"

#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Reflector.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Projector.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "visual/ShadowUtils.h"

void ShadowProjector::Reflect(Reflector& r) {
    r.Field("_lightCamera", &ShadowProjector::_lightCamera);
    r.Field("boundsOffset", &ShadowProjector::boundsOffset);
    r.Field("shadowReplaceShader", &ShadowProjector::shadowReplaceShader);
    r.Field("layer_ShadowCaster", &ShadowProjector::layer_ShadowCaster);
    r.Field("layer_ProjectorIgnore", &ShadowProjector::layer_ProjectorIgnore);
}

void ShadowProjector::Start() {
    _projector = Ref<Projector>(GetComponent<Projector>());
    if (!_lightCamera) {
        Camera* cam = gameObject()->AddComponent<Camera>();
        cam->orthographic = true;
        cam->cullingMask = layer_ShadowCaster;
        cam->clearFlags = CameraClearFlags::SolidColor;
        // Texels that no caster covers stay fully transparent.
        cam->backgroundColor = Color(0, 0, 0, 0);
        cam->allowMSAA = false;
        cam->allowHDR = false;
        // Drawn before every view camera, so the projector shows this frame's shadow.
        cam->depth = -100;
        _lightCamera = Ref<Camera>(cam);

        // Half the screen on each axis is a quarter of its pixels: 1920x1080 gives 960x540. The
        // size is taken once, here.
        _shadowTex = std::make_shared<RenderTexture>(Screen::width() / 2, Screen::height() / 2, 0,
                                                     RenderTextureFormat::ARGB32);
        _shadowTex->SetFilterMode(FilterMode::Bilinear);
        cam->targetTexture = _shadowTex;
        cam->SetReplacementShader(Shader::Find(shadowReplaceShader), "RenderType");

        if (Projector* p = _projector.Get()) {
            if (p->material)
                p->material->SetTexture("_ShadowTex", _shadowTex);
            p->ignoreLayers = layer_ProjectorIgnore;
        }
    }
    // Outside the branch, since the casters are needed whichever camera is used.
    OrnEvents::Instance().AddAction(OrnGameConfig::N_ShadowObject, this, &ShadowProjector::OnShadowObject);
}

void ShadowProjector::OnShadowObject(const PelArg& arg) {
    GameObject* announcer = PelObject(arg);
    if (!announcer)
        return;
    const int casterLayer = LayerMask::NameToLayer("ShadowCaster");
    // Direct children only: the caster meshes sit right below the announcing object.
    for (Transform* child : announcer->transform()->children()) {
        if (child->gameObject()->layer() != casterLayer)
            continue;
        // An object that announces itself twice lists its renderers twice, which leaves the union
        // in Refit unchanged.
        if (Renderer* r = child->GetComponent<Renderer>())
            _shadowCasterList.push_back(Ref<Renderer>(r));
    }
}

void ShadowProjector::LateUpdate() {
    // The fit only aims the light camera, which draws nothing without a renderer.
    if (!Engine::DrawsNothing())
        Refit();
}

void ShadowProjector::Refit() {
    bool any = false;
    Bounds box; // empty, at the origin, when no caster is alive
    for (const Ref<Renderer>& ref : _shadowCasterList) {
        const Renderer* r = ref.Get();
        if (!r)
            continue;
        // The first live caster replaces the box; encapsulating it would stretch the fit to the
        // origin.
        if (!any) {
            box = r->bounds();
            any = true;
        } else {
            box.Encapsulate(r->bounds());
        }
    }
    // Extents are half sizes, so a margin of 1 turns a box 4 wide into one 6 wide.
    box.extents += Vector3(boundsOffset, boundsOffset, boundsOffset);
    // Stored before the camera check, so fittedBounds is current even with no camera.
    m_fitted = box;
    Camera* cam = _lightCamera.Get();
    if (!cam)
        return;
    // Must run before the copy below, which reads the values it sets.
    ShadowUtils::SetLightCamera(box, *cam);
    if (Projector* p = _projector.Get()) {
        p->aspectRatio = cam->aspect();
        p->orthographicSize = cam->orthographicSize;
        p->nearClipPlane = cam->nearClipPlane;
        p->farClipPlane = cam->farClipPlane;
    }
}
