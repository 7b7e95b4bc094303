#pragma once
// Base of everything the cameras draw: mesh renderers, lines, sprites, particles, text.
// Enabled renderers on active objects are listed for the draw loop, so the renderer never
// searches the scene.

#include "platform/core/Component.h"
#include "platform/core/Mesh.h"
#include "platform/math/Bounds.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector4.h"
#include "platform/render/Material.h"

#include <memory>
#include <vector>

enum class RendererKind { Mesh, Line, Sprite, Particles, Text };

class Renderer : public Component {
public:
    ~Renderer() override;

    // One material per submesh; the first is "the" material.
    std::vector<std::shared_ptr<Material>> materials;
    // Within a render queue, higher orders draw later (on top).
    int sortingOrder = 0;
    // Baked light: an index into the scene's lightmaps (LightmapSettings; -1 none) and the scale
    // (x, y) and offset (z, w) that map the mesh's second uv set into that lightmap.
    int lightmapIndex = -1;
    Vector4 lightmapScaleOffset{1, 1, 0, 0};

    const std::shared_ptr<Material>& material() const;
    void SetMaterial(std::shared_ptr<Material> m);

    virtual RendererKind kind() const = 0;
    // World-space box around what is drawn.
    virtual Bounds bounds() const = 0;

    // What the draw loop draws: a mesh (null: nothing) under an object-to-world matrix.
    virtual const std::shared_ptr<Mesh>& drawMesh() const = 0;
    virtual Matrix4x4 drawMatrix() const;
    // Once a frame, before the cameras draw: renderers with generated geometry rebuild it here,
    // so headless runs never pay for it.
    virtual void PrepareDraw() {}
    // A texture drawn instead of the material's main texture (a sprite's image); null for none.
    virtual Texture* mainTextureOverride() const { return nullptr; }

    static const std::vector<Renderer*>& enabledRenderers();

    void OnEnable() final;
    void OnDisable() final;
    static void Reflect(Reflector& r);

protected:
    Renderer() = default;
    // Hooks for derived types, since the list bookkeeping owns OnEnable/OnDisable.
    virtual void OnRendererEnable() {}
    virtual void OnRendererDisable() {}
};
