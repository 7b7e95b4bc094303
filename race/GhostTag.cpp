/*
 * Shows a text label on a dark plate at an offset from a target and rescales it so that its
 * letters keep a steady size on the screen. Start measures the plate, has Build make the two
 * meshes as child objects, then places the tag. After that LateUpdate changes only the transform,
 * so text and height must be set before Start: they are baked into the meshes.
 */
#include "race/GhostTag.h"

#include "foundation/OrnLocalizedString.h"
#include "foundation/TextFormat.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mesh.h"
#include "platform/core/Reflector.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLayout.h"
#include "platform/render/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

void GhostTag::Reflect(Reflector& r) {
    r.Field("text", &GhostTag::text);
    r.Field("offset", &GhostTag::offset);
    r.Field("height", &GhostTag::height);
    r.Field("screenShare", &GhostTag::screenShare);
    r.Field("minPixels", &GhostTag::minPixels);
}

std::string GhostTag::TextFor(bool playersOwnRun, float gameTime) {
    const OrnLocalizedString& strings = OrnLocalizedString::Instance();
    if (!playersOwnRun) {
        // An empty lookup result falls back to English wording, here and for the pattern below.
        const std::string s = strings.LocalizedString("GhostDefault");
        return s.empty() ? "Default ghost" : s;
    }
    char seconds[32];
    // One decimal is kept: 42.37 becomes "42.4", which the fallback pattern turns into "Best 42.4
    // s".
    std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(gameTime));
    std::string pattern = strings.LocalizedString("GhostBest");
    if (pattern.empty())
        pattern = "Best {0} s";
    return TextFormat::Fill(pattern, {seconds});
}

namespace {
constexpr float kFontSize = 48; // layout pixels of the letters in the mesh
constexpr float kPad = 14;      // layout pixels of plate around them
} // namespace

void GhostTag::Start() {
    const std::shared_ptr<Font> font = Font::Default();
    if (font && !text.empty()) {
        // Letters of kFontSize layout pixels come out height metres tall at scale 1: a height of
        // 0.48 gives 0.01 m a pixel.
        const float metresPerPixel = height / kFontSize;
        // The plate's size is worked out here, not in Build, so it is known even when nothing is
        // drawn. The sums must match the corners Build uses: a full pad on the left and right, 0.6
        // of a pad above and below.
        m_plateWidth = (TextLayout::PreferredWidth(*font, text, kFontSize) + 4 + 2 * kPad) * metresPerPixel;
        m_plateHeight = (TextLayout::PreferredHeight(*font, text, kFontSize) + 1.2f * kPad) * metresPerPixel;
        // Only drawn: a run that draws nothing needs no mesh.
        if (!Engine::DrawsNothing())
            Build();
    }
    // Places and scales the tag at once instead of leaving it at its initial transform until the
    // next LateUpdate.
    LateUpdate();
}

void GhostTag::LateUpdate() {
    // Without a target the tag stays where it was, at its last scale.
    if (!target)
        return;
    const Vector3 at = target->position() + offset;
    transform()->SetPosition(at);
    const float s = ScreenScale(at);
    transform()->SetLocalScale(Vector3(s, s, s));
}

float GhostTag::ScreenScale(const Vector3& at) const {
    const Camera* cam = Camera::main();
    const int shorter = std::min(Screen::width(), Screen::height());
    // Scale 1 is the fallback when nothing can be measured; the check on height also prevents a
    // division by zero below.
    if (!cam || shorter <= 0 || height <= 0)
        return 1;
    // Pixels a metre at the tag, upright on the screen: the same for a perspective camera's
    // follow view and the orthographic whole-map view.
    const Vector3 a = cam->WorldToScreenPoint(at);
    // The second point lies one metre along the camera's own up direction, so the distance between
    // the two on screen is the pixels a metre takes at that depth.
    const Vector3 b = cam->WorldToScreenPoint(at + cam->transform()->up());
    const float pixelsPerMetre = std::hypot(b.x - a.x, b.y - a.y);
    // Points behind the camera give no usable distance, and the negated comparison rejects NaN as
    // well as zero.
    if (a.z <= 0 || b.z <= 0 || !(pixelsPerMetre > 0))
        return 1;
    // On a screen whose shorter side is 1080, a screenShare of 0.03 asks for 32.4 pixels, unless
    // minPixels is larger. With a height of 0.5 and 40 pixels a metre, the letters take 20 pixels
    // unscaled, so the scale is 1.62. The clamp keeps extreme distances from making the tag vanish
    // or fill the view.
    const float letters = std::max(minPixels, screenShare * static_cast<float>(shorter));
    return std::clamp(letters / (height * pixelsPerMetre), 0.02f, 50.0f);
}

void GhostTag::Build() {
    const std::shared_ptr<Font> font = Font::Default();
    TextLayout layout;
    TextSettings settings;
    settings.fontSize = kFontSize;
    settings.alignment = 4;
    settings.wrap = false;
    settings.richText = false;
    // Must stay equal to the text width measured in Start, including the extra 4, or m_plateWidth
    // no longer describes the plate built here.
    const float width = TextLayout::PreferredWidth(*font, text, settings.fontSize) + 4;
    const float lineHeight = TextLayout::PreferredHeight(*font, text, settings.fontSize);
    layout.Layout(*font, text, settings, width, lineHeight);
    const float metresPerPixel = height / settings.fontSize;
    const float pad = kPad;

    // The plane faces +x, where the race camera is; +z (along the track) is to the right; the
    // plate's bottom edge lies at the tag's origin, so it stays above the car at any scale.
    const auto at = [&](float px, float py) {
        // Maps layout pixels to local metres: px is centred on the text's width, and py is raised
        // by the lower padding, so the plate's bottom at py = -0.6 pad lands on y = 0.
        return Vector3(0.0f, (py + pad * 0.6f) * metresPerPixel, (px - width * 0.5f) * metresPerPixel);
    };
    // Corners come in the order bottom left, top left, top right, bottom right. k is read before
    // they are added, so both triangles index this quad's own vertices.
    const auto quad = [](Mesh& m, const Vector3(&p)[4], const Vector2(&uv)[4], const Color& c) {
        const int k = static_cast<int>(m.vertices.size());
        for (int i = 0; i < 4; ++i) {
            m.vertices.push_back(p[i]);
            m.normals.push_back(Vector3(1, 0, 0));
            m.uv.push_back(uv[i]);
            m.colors.push_back(c);
        }
        m.triangles.insert(m.triangles.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
    };

    auto letters = std::make_shared<Mesh>();
    for (const TextQuad& q : layout.quads()) {
        const Rect& r = q.position;
        const Vector3 p[4] = {at(r.x, r.y), at(r.x, r.y + r.height), at(r.x + r.width, r.y + r.height),
                              at(r.x + r.width, r.y)};
        const Vector2 uv[4] = {Vector2(q.uv.x, q.uv.y), Vector2(q.uv.x, q.uv.y + q.uv.height),
                               Vector2(q.uv.x + q.uv.width, q.uv.y + q.uv.height),
                               Vector2(q.uv.x + q.uv.width, q.uv.y)};
        quad(*letters, p, uv, Color::white);
    }
    letters->MarkChanged();

    // A dark plate behind the letters, a little larger, so the tag reads on any sky.
    auto plate = std::make_shared<Mesh>();
    // Sets the plate 2 cm behind the letters, on the side away from +x, so the two do not share a
    // plane. The tag's scale stretches this distance too.
    const Vector3 back(-0.02f, 0, 0);
    const Vector3 p[4] = {at(-pad, -pad * 0.6f) + back, at(-pad, lineHeight + pad * 0.6f) + back,
                          at(width + pad, lineHeight + pad * 0.6f) + back,
                          at(width + pad, -pad * 0.6f) + back};
    const Vector2 uv[4] = {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)};
    quad(*plate, p, uv, Color::white);
    plate->MarkChanged();

    GameObject* plateObject = GameObject::Create("Plate", transform());
    // The children take the tag's own layer, so cameras that select by layer treat plate and
    // letters like the tag.
    plateObject->SetLayer(gameObject()->layer());
    plateObject->AddComponent<MeshFilter>()->mesh = plate;
    auto plateMaterial = std::make_shared<Material>("Sprite");
    plateMaterial->color = Color(0.06f, 0.09f, 0.16f, 0.62f);
    plateObject->AddComponent<MeshRenderer>()->materials.push_back(plateMaterial);

    GameObject* textObject = GameObject::Create("Label", transform());
    textObject->SetLayer(gameObject()->layer());
    textObject->AddComponent<MeshFilter>()->mesh = letters;
    auto textMaterial = std::make_shared<Material>("Text");
    textMaterial->color = Color(0.85f, 0.97f, 1.0f, 1.0f);
    // The letters' uvs come from the layout made with this same font, so they only fit this font's
    // atlas.
    textMaterial->mainTexture = font->atlas();
    auto* textRenderer = textObject->AddComponent<MeshRenderer>();
    textRenderer->materials.push_back(textMaterial);
    // The letters sit on the plate: draw them after it.
    textRenderer->sortingOrder = 1;
}
