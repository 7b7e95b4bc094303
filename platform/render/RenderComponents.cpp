/*
 * Makes the render module known to the engine: RegisterRenderComponents ties component types to
 * the names they are looked up by, and gives Resources a loader for textures, sprites and
 * materials. Loaders are keyed by asset type as well as extension, so the same .png can be asked
 * for as a Texture2D or as a Sprite. The sprite loader builds on the texture one by going back
 * through Resources.
 */
#include "platform/render/RenderComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/ContentError.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageEffect.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostProcessLayer.h"
#include "platform/render/Projector.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture2D.h"

void RegisterRenderComponents() {
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<Light>("Light");
    ComponentRegistry::Register<MeshFilter>("MeshFilter");
    // ParticleSystem::Reflect names its base with this same string, so the two have to stay alike.
    ComponentRegistry::Register<Renderer>("Renderer");
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<Projector>("Projector");
    ComponentRegistry::Register<ImageEffect>("ImageEffect");
    ComponentRegistry::Register<PostProcessLayer>("PostProcessLayer");
    ComponentRegistry::Register<LineRenderer>("LineRenderer");
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem");

    Resources::RegisterLoader(typeid(Texture2D), {".png"},
                              [](const std::string& file, const std::string&) -> std::shared_ptr<Asset> {
                                  std::string error;
                                  auto tex = Texture2D::LoadFile(file, &error);
                                  // The failure is reported here, where the reason is known; the
                                  // null still goes back to the caller.
                                  if (!tex)
                                      ContentError::ReportMessage(file, error);
                                  return tex;
                              });
    // A PNG asked for as a sprite: the whole picture, centred, 100 pixels a unit.
    Resources::RegisterLoader(typeid(Sprite), {".png"},
                              [](const std::string&, const std::string& path) -> std::shared_ptr<Asset> {
                                  // Asks by resource path rather than reading the file again, so
                                  // decoding and error reporting stay in the texture loader. That
                                  // is why a null is passed on below without a second report.
                                  auto tex = Resources::Load<Texture2D>(path);
                                  if (!tex)
                                      return nullptr;
                                  const Rect whole(0, 0, static_cast<float>(tex->width()),
                                                   static_cast<float>(tex->height()));
                                  return Sprite::Create(tex, whole);
                              });
    Resources::RegisterLoader(
        typeid(Material), {".json"},
        [](const std::string& file, const std::string&) -> std::shared_ptr<Asset> {
            std::string text;
            // An unreadable file gives null, as does text that is not JSON; a material with some
            // broken fields still loads, with defaults in their place.
            if (!OutsideFile::ReadContent(file, file, OutsideFile::kContentBytes, &text))
                return nullptr;
            return Material::FromJson(text, file);
        });
}
