#pragma once
// A text label with inline pictures (as TextPic) and links: <a href=TARGET>words</a> is drawn as
// the words in blue, and a click on them raises onHrefClick with TARGET. A link that wraps has
// one box per line; a click in any of them counts.

#include "platform/math/Rect.h"
#include "platform/ui/IPointerClickHandler.h"
#include "visual/HrefClickEvent.h"
#include "visual/InlinePictureText.h"

#include <string>
#include <vector>

class Reflector;

struct HrefInfo {
    int startIndex = 0;      // first vertex of the link's words
    int endIndex = 0;        // last vertex of them
    std::string name;        // the target
    std::vector<Rect> boxes; // label-local, one per line
};

class LinkImageText : public InlinePictureText, public IPointerClickHandler {
public:
    std::string m_OutputText;
    std::vector<HrefInfo> m_HrefInfos;
    HrefClickEvent m_OnHrefClick;
    HrefClickEvent& onHrefClick() { return m_OnHrefClick; }

    // The text with every link tag replaced by its words in <color=blue>…</color>; fills
    // m_HrefInfos. Uses one scratch buffer for all labels.
    virtual std::string GetOutputText(const std::string& outputText);

    void OnPointerClick(PointerEventData& eventData) override;
    // The target of the link under a point of the label's local space, or null.
    const std::string* LinkAt(const Vector2& local) const;

    static void Reflect(Reflector& r);

protected:
    const std::string& markupText() override;
    const std::string& drawnText() const override { return m_OutputText; }
    bool pictureRaycastTarget() const override { return true; }
    void OnVerticesBuilt() override;

private:
    static inline std::string s_TextBuilder;
    std::string m_rewrittenFrom;
};
