#pragma once
// Full-screen passes for image effects. Without a renderer (headless) these do nothing.

#include "platform/render/RenderTexture.h"

class Material;

class Graphics {
public:
    Graphics() = delete;

    // A plain copy. A null destination is the screen (the viewport of the camera being drawn).
    static void Blit(Texture* source, RenderTexture* destination);
    // Draws source through the material's shader: one pass, or every pass in turn when pass is
    // -1. A material without a shader copies the image unchanged.
    static void Blit(Texture* source, RenderTexture* destination, const Material& material, int pass = -1);
};

// What Graphics forwards to; the GL module installs itself while it exists.
class GraphicsBackend {
public:
    virtual ~GraphicsBackend() = default;
    virtual void Blit(Texture* source, RenderTexture* destination, const Material* material, int pass) = 0;

    static GraphicsBackend* current();
    static void SetCurrent(GraphicsBackend* backend);
};
