/*
 * Chooses one of two opposite shader keywords at start, from what the device supports.
 */
#include "visual/WaterConfig.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"

void WaterConfig::Reflect(Reflector& r) {
    r.Field("cam", &WaterConfig::cam);
}

void WaterConfig::Start() {
    // A configured camera wins over one on the same object.
    if (!cam.Get())
        cam = GetComponent<Camera>();
    if (RenderTexture::SupportsDepthTextures()) {
        Shader::EnableKeyword("DEPTH_ON");
        Shader::DisableKeyword("DEPTH_OFF");
        // Without a camera the keyword still stands; the OR keeps modes already set.
        if (Camera* c = cam.Get())
            c->depthTextureMode |= DepthTextureDepth;
    } else {
        Shader::EnableKeyword("DEPTH_OFF");
        Shader::DisableKeyword("DEPTH_ON");
    }
}
