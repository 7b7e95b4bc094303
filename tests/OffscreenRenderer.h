#pragma once
// The offscreen GL renderer of the picture tests: SDL's offscreen driver gives Mesa's GL with no
// display.

#include "platform/render/gl/GLDevice.h"
#include "platform/render/gl/RenderModule.h"

#include <cstdlib>
#include <memory>
#include <string>

// Null, with the reason in `error`, where no OpenGL 3.3 context can be made (the test skips).
// Pictures are checked at full quality: on a software rasteriser the automatic quality would
// otherwise drop the post-processing and the resolution after a few frames.
inline std::unique_ptr<RenderModule> MakeOffscreenRenderer(int width, int height, std::string& error) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowOptions wo;
    wo.offscreen = true;
    wo.width = width;
    wo.height = height;
    auto device = GLDevice::Create(wo, error);
    if (!device)
        return nullptr;
    auto module = std::make_unique<RenderModule>(std::move(device));
    module->quality().SetMode(RenderQuality::Mode::Full);
    return module;
}
