#pragma once
// The shared half of TextPic and LinkImageText: a text label whose <quad .../> tags become small
// UI images placed in the gaps the text renderer leaves for them. The layout is done here, in
// canvas units, with the same TextLayout the renderer uses (so it needs no GL): four vertices per
// code point of the drawn string, in string order, a tag's gap at its first character with its
// bottom-left corner as the fourth vertex. Images are children of the label, created on demand,
// reused by position and disabled (never destroyed) when the text has fewer tags.

#include "platform/render/TextLayout.h"
#include "platform/ui/Text.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Image;
class UISprite;

class InlinePictureText : public Text {
public:
    using SpriteLoader = std::function<std::shared_ptr<UISprite>(const std::string&)>;

    std::vector<Ref<Image>> m_ImagesPool;
    std::vector<int> m_ImagesVertexIndex;

    // funLoadSprite when set, else the sprite resource "TextPicture/" + name.
    static std::shared_ptr<UISprite> LoadSprite(const std::string& spName);
    static inline SpriteLoader funLoadSprite;

    // Lays the label out now if its text, size or font changed since the last time: updates the
    // images, then the vertices and whatever subclasses derive from them. LateUpdate calls it.
    void Refresh();
    std::span<const Vector2> vertices() const { return m_vertices; }

    void LateUpdate() override;

    // One image tag: where it starts (code points), its sprite name and size.
    struct QuadTag {
        size_t index = 0;
        std::string_view name;
        float size = 0;
        size_t end = 0; // byte after the tag
    };
    // The next image tag at or after byte `from`; false when there is none.
    static bool FindQuadTag(std::string_view text, size_t from, QuadTag& tag, size_t& byteStart);

protected:
    // The text the image tags are read from and the label draws.
    virtual const std::string& markupText() { return text; }
    virtual bool pictureRaycastTarget() const { return false; }
    // After the vertices are built; positions are in the label's local space (pivot at 0).
    virtual void OnVerticesBuilt() {}
    void UpdateQuadImage();
    void BuildVertices();

    std::vector<Vector2> m_vertices;

private:
    TextLayout m_layout;
    std::string m_laidOutText;
    Vector2 m_laidOutSize{-1, -1};
    int m_laidOutFontSize = -1;
};
