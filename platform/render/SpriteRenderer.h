#pragma once
// Draws a sprite as a quad in its object's x-y plane, tinted by color, with the Sprite shader
// unless given another material.

#include "platform/math/Color.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

class SpriteRenderer final : public Renderer {
public:
    SpriteRenderer();

    std::shared_ptr<Sprite> sprite;
    Color color = Color::white;
    bool flipX = false;
    bool flipY = false;

    RendererKind kind() const override { return RendererKind::Sprite; }
    Bounds bounds() const override;
    const std::shared_ptr<Mesh>& drawMesh() const override { return m_mesh; }
    void PrepareDraw() override;
    Texture* mainTextureOverride() const override { return sprite ? sprite->texture().get() : nullptr; }

    static void Reflect(Reflector& r);

private:
    void Rebuild();
    std::shared_ptr<Mesh> m_mesh;
    const Sprite* m_builtSprite = nullptr;
    Color m_builtColor;
    int m_builtFlips = -1;
};
