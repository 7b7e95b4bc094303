#pragma once
// The offscreen GL renderer of the picture tests: SDL's offscreen driver gives Mesa's GL with no
// display.

#include "platform/render/gl/GLDevice.h"
#include "platform/render/gl/RenderModule.h"

#include <cstdlib>
#include <memory>
#include <string>

// Null, with the reason in `error`, where no OpenGL 3.3 context can be made (the test skips).
inline std::unique_ptr<RenderModule> MakeOffscreenRenderer(int width, int height, std::string& error) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowOptions wo;
    wo.offscreen = true;
    wo.width = width;
    wo.height = height;
    auto device = GLDevice::Create(wo, error);
    return device ? std::make_unique<RenderModule>(std::move(device)) : nullptr;
}
