/*
 * Forwards both blits to the one installed backend; a plain copy travels as a null material with
 * pass -1, so a backend implements a single entry point.
 */
#include "platform/render/Graphics.h"

#include "platform/render/Material.h"

namespace {
// Not owned: whoever installs a backend must clear or replace this pointer before destroying it.
GraphicsBackend* g_backend = nullptr;
}

GraphicsBackend* GraphicsBackend::current() {
    return g_backend;
}

void GraphicsBackend::SetCurrent(GraphicsBackend* backend) {
    g_backend = backend;
}

void Graphics::Blit(Texture* source, RenderTexture* destination) {
    if (g_backend)
        g_backend->Blit(source, destination, nullptr, -1);
}

void Graphics::Blit(Texture* source, RenderTexture* destination, const Material& material, int pass) {
    if (g_backend)
        g_backend->Blit(source, destination, &material, pass);
}
