/*
 * Lays out a label and puts an image into the gap of each quad tag. LateUpdate calls Refresh,
 * which returns early unless the text, the rectangle's size or the font size changed. Otherwise
 * UpdateQuadImage reads the tags and gives each one a pooled image, then BuildVertices lays out
 * the text and moves the images. That order matters: the first leaves one vertex index per tag in
 * m_ImagesVertexIndex, in step with the pool, and the second uses and clears them.
 */
#include "visual/InlinePictureText.h"

#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "platform/render/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISprite.h"

#include <charconv>

namespace {
size_t CodepointsBefore(std::string_view s, size_t byte) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter
    // counts once. Vertex indices are per code point, while the tag search works in bytes.
    size_t n = 0;
    for (size_t i = 0; i < byte && i < s.size(); ++i)
        n += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
    return n;
}

// \d*\.?\d+%? at `at`; the length matched, 0 when none.
size_t MatchNumber(std::string_view s, size_t at) {
    // end is a position in s, with 0 for no match. For "12.5%" at 0 the digits set it to 2, the
    // fraction moves it to 4 and the percent sign to 5.
    size_t i = at, digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i, ++digits;
    size_t end = digits ? i : 0;
    // A dot counts only with digits after it: "12." matches two characters, ".5" matches both.
    if (i < s.size() && s[i] == '.') {
        size_t j = i + 1, frac = 0;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9')
            ++j, ++frac;
        if (frac)
            end = j;
    }
    if (end == 0)
        return 0;
    if (end < s.size() && s[end] == '%')
        ++end;
    return end - at;
}
} // namespace

bool InlinePictureText::FindQuadTag(std::string_view text, size_t from, QuadTag& tag, size_t& byteStart) {
    constexpr std::string_view kOpen = "<quad name=";
    for (size_t start = text.find(kOpen, from); start != std::string_view::npos;
         start = text.find(kOpen, start + 1)) {
        // The search for " size=" starts one byte into the name, so a name has at least one
        // character. In "<quad name=a size=20 width=1 />" the name is "a" and the size 20; the
        // width must be there but is not stored.
        const size_t nameStart = start + kOpen.size();
        // The shortest name after which " size=N width=W />" follows.
        for (size_t at = text.find(" size=", nameStart + 1); at != std::string_view::npos;
             at = text.find(" size=", at + 1)) {
            const size_t sizeAt = at + 6;
            const size_t sizeLen = MatchNumber(text, sizeAt);
            if (!sizeLen || text.substr(sizeAt + sizeLen, 7) != " width=")
                continue;
            const size_t widthAt = sizeAt + sizeLen + 7;
            const size_t widthLen = MatchNumber(text, widthAt);
            if (!widthLen || text.substr(widthAt + widthLen, 3) != " />")
                continue;
            // The name is a view into text, valid only while that string lives unchanged.
            tag.name = text.substr(nameStart, at - nameStart);
            // A percent sign is accepted and ignored: sizes are in the label's units.
            float size = 0;
            const std::string_view number =
                text.substr(sizeAt, sizeLen - (text[sizeAt + sizeLen - 1] == '%'));
            std::from_chars(number.data(), number.data() + number.size(), size);
            tag.size = size;
            tag.end = widthAt + widthLen + 3;
            tag.index = CodepointsBefore(text, start);
            byteStart = start;
            return true;
        }
    }
    return false;
}

std::shared_ptr<UISprite> InlinePictureText::LoadSprite(const std::string& spName) {
    // A loader that is set replaces the resource lookup entirely, even when it returns null.
    if (funLoadSprite)
        return funLoadSprite(spName);
    return Resources::Load<UISprite>("TextPicture/" + spName);
}

void InlinePictureText::LateUpdate() {
    Refresh();
}

void InlinePictureText::Refresh() {
    const RectTransform* rt = GetComponent<RectTransform>();
    const Rect r = rt ? rt->rect() : Rect();
    // Asked for before the comparison because a subclass may rebuild its drawn text here, as
    // LinkImageText does.
    const std::string& source = markupText();
    // The remembered font size starts at -1, so the first call lays out even an empty label.
    if (source == m_laidOutText && m_laidOutSize == Vector2(r.width, r.height) &&
        m_laidOutFontSize == fontSize)
        return;
    m_laidOutText = source;
    m_laidOutSize = Vector2(r.width, r.height);
    m_laidOutFontSize = fontSize;
    UpdateQuadImage();
    BuildVertices();
}

void InlinePictureText::UpdateQuadImage() {
    const std::string& source = markupText();
    m_ImagesVertexIndex.clear();
    QuadTag tag;
    size_t byteStart = 0;
    for (size_t from = 0; FindQuadTag(source, from, tag, byteStart); from = tag.end) {
        // Four vertices per code point, the fourth being the gap's bottom-left corner: a tag at
        // code point 5 gives 5 * 4 + 3 = 23.
        m_ImagesVertexIndex.push_back(static_cast<int>(tag.index * 4 + 3));
        // Images destroyed since the last layout would resolve to null below, so their entries go
        // first. An empty pool takes over the images already among the children before any is
        // created.
        std::erase_if(m_ImagesPool, [](const Ref<Image>& image) { return !image.Get(); });
        if (m_ImagesPool.empty())
            for (Image* image : gameObject()->GetComponentsInChildren<Image>())
                m_ImagesPool.push_back(Ref<Image>(image));
        if (m_ImagesVertexIndex.size() > m_ImagesPool.size()) {
            GameObject* go = GameObject::Create("Picture", transform());
            go->SetLayer(gameObject()->layer());
            auto* rt = go->AddComponent<RectTransform>();
            // Anchored at the label's pivot, so an anchored position is a position in its local space.
            if (const RectTransform* own = GetComponent<RectTransform>()) {
                rt->anchorMin = own->pivot;
                rt->anchorMax = own->pivot;
            }
            rt->anchoredPosition = Vector2(0, 0);
            auto* image = go->AddComponent<Image>();
            image->raycastTarget = pictureRaycastTarget();
            m_ImagesPool.push_back(Ref<Image>(image));
        }
        Image* image = m_ImagesPool[m_ImagesVertexIndex.size() - 1].Get();
        const std::string name(tag.name);
        // Compares the name with the last part of the sprite's path, so "TextPicture/coin" is kept
        // for "coin" and not loaded again. Without a slash, rfind gives npos, which plus 1 wraps
        // to 0, and the whole path is compared.
        if (!image->sprite || image->sprite->resourcePath().empty() ||
            image->sprite->resourcePath().substr(image->sprite->resourcePath().rfind('/') + 1) != name)
            image->sprite = LoadSprite(name);
        if (auto* rt = image->GetComponent<RectTransform>())
            rt->sizeDelta = Vector2(tag.size, tag.size);
        image->SetEnabled(true);
        image->gameObject()->SetActive(true);
    }
    for (size_t i = m_ImagesVertexIndex.size(); i < m_ImagesPool.size(); ++i)
        if (Image* image = m_ImagesPool[i].Get())
            image->gameObject()->SetActive(false);
}

void InlinePictureText::BuildVertices() {
    m_vertices.clear();
    const RectTransform* rt = GetComponent<RectTransform>();
    std::shared_ptr<Font> f = font.empty() ? Font::Default() : Resources::Load<Font>(font);
    if (!f)
        f = Font::Default();
    // Without a rectangle or a loaded font the vertices stay empty, so the loop below moves no
    // picture.
    if (rt && f && f->loaded()) {
        const Rect r = rt->rect();
        TextSettings s;
        s.fontSize = static_cast<float>(fontSize);
        s.alignment = static_cast<int>(alignment);
        s.lineSpacing = lineSpacing;
        s.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
        s.overflowVertical = verticalOverflow == VerticalWrapMode::Overflow;
        s.bestFit = resizeTextForBestFit;
        s.bestFitMinSize = static_cast<float>(resizeTextMinSize);
        s.bestFitMaxSize = static_cast<float>(resizeTextMaxSize);
        s.richText = richText;
        s.charVertices = true;
        m_layout.Layout(*f, drawnText(), s, r.width, r.height);
        // From the rect's bottom-left corner to the label's local space.
        for (const Vector2& v : m_layout.charVertices())
            m_vertices.push_back(Vector2(v.x + r.x, v.y + r.y));
    }
    for (size_t i = 0; i < m_ImagesVertexIndex.size() && i < m_ImagesPool.size(); ++i) {
        const size_t e = static_cast<size_t>(m_ImagesVertexIndex[i]);
        Image* image = m_ImagesPool[i].Get();
        if (!image || e >= m_vertices.size())
            continue; // cut off: the picture stays where it was
        if (auto* irt = image->GetComponent<RectTransform>()) {
            const Vector2 size = irt->sizeDelta;
            // Half the size leads from the gap's bottom-left corner to its middle: corner (10, -4)
            // and size 20 give (20, 6).
            irt->anchoredPosition = Vector2(m_vertices[e].x + size.x * 0.5f, m_vertices[e].y + size.y * 0.5f);
        }
    }
    m_ImagesVertexIndex.clear();
    // Comes last, so that subclasses see the finished vertices in local space.
    OnVerticesBuilt();
}
