/*
 * Turns link tags into blue words and finds the link under a click. When the text changed,
 * markupText rewrites it through GetOutputText, which records a vertex range for each link. Once
 * the base class has built the vertices, OnVerticesBuilt turns the ranges into boxes, which LinkAt
 * searches for OnPointerClick. The ranges fit the vertices only because the rewritten text is also
 * the one drawn.
 */
#include "visual/LinkImageText.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace {
size_t Codepoints(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

bool IsTargetChar(char c) {
    return c != '>' && c != '\n' && c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v';
}

// <a href=TARGET>WORDS</a> at or after `from`.
bool FindLink(std::string_view text, size_t from, size_t& start, std::string_view& target,
              std::string_view& words, size_t& end) {
    constexpr std::string_view kOpen = "<a href=";
    for (start = text.find(kOpen, from); start != std::string_view::npos;
         start = text.find(kOpen, start + 1)) {
        size_t i = start + kOpen.size();
        const size_t targetStart = i;
        while (i < text.size() && IsTargetChar(text[i]))
            ++i;
        // The target must be non-empty and run straight up to '>', so a space inside it rejects
        // this opening and the search moves on.
        if (i == targetStart || i >= text.size() || text[i] != '>')
            continue;
        const size_t close = text.find("</a>", i + 1);
        if (close == std::string_view::npos)
            continue;
        target = text.substr(targetStart, i - targetStart);
        words = text.substr(i + 1, close - i - 1);
        end = close + 4;
        return true;
    }
    return false;
}
} // namespace

void LinkImageText::Reflect(Reflector& r) {
    r.Base("Text");
}

std::string LinkImageText::GetOutputText(const std::string& outputText) {
    s_TextBuilder.clear();
    m_HrefInfos.clear();
    size_t k = 0, builderChars = 0, start = 0, end = 0;
    std::string_view target, words;
    const std::string_view text = outputText;
    while (FindLink(text, k, start, target, words, end)) {
        s_TextBuilder.append(text.substr(k, start - k));
        builderChars += Codepoints(text.substr(k, start - k));
        s_TextBuilder.append("<color=blue>");
        // The 12 here and the 8 below are the lengths of the two colour tags. They must change
        // with the literals, or the vertex ranges shift.
        builderChars += 12;
        HrefInfo info;
        // In "Go <a href=x>now</a>" the 3 characters before the link and the 12 of the colour tag
        // make 15, so the words run from vertex 60 to (15 + 3) * 4 - 1 = 71.
        info.startIndex = static_cast<int>(builderChars * 4);
        info.endIndex = static_cast<int>((builderChars + Codepoints(words)) * 4 - 1);
        info.name = std::string(target);
        m_HrefInfos.push_back(std::move(info));
        s_TextBuilder.append(words);
        builderChars += Codepoints(words);
        s_TextBuilder.append("</color>");
        builderChars += 8;
        k = end;
    }
    s_TextBuilder.append(text.substr(k));
    // Returned as a copy, since the next label to be rewritten clears the shared buffer.
    return s_TextBuilder;
}

const std::string& LinkImageText::markupText() {
    if (m_rewrittenFrom != text || (m_OutputText.empty() && !text.empty())) {
        m_rewrittenFrom = text;
        m_OutputText = GetOutputText(text);
    }
    return m_OutputText;
}

void LinkImageText::OnVerticesBuilt() {
    const int count = static_cast<int>(m_vertices.size());
    for (HrefInfo& info : m_HrefInfos) {
        info.boxes.clear();
        // A link whose words were cut off gets no box and so cannot be clicked.
        if (info.startIndex >= count)
            continue;
        Vector2 lo = m_vertices[static_cast<size_t>(info.startIndex)], hi = lo;
        for (int v = info.startIndex; v < info.endIndex && v < count; ++v) {
            const Vector2 q = m_vertices[static_cast<size_t>(v)];
            // With a box spanning x 200 to 260, a vertex at x 0 closes it and starts the next one.
            if (q.x < lo.x) { // wrapped onto a new line
                info.boxes.push_back(Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y));
                lo = hi = q;
            } else {
                lo = Vector2(std::min(lo.x, q.x), std::min(lo.y, q.y));
                hi = Vector2(std::max(hi.x, q.x), std::max(hi.y, q.y));
            }
        }
        info.boxes.push_back(Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y));
    }
}

const std::string* LinkImageText::LinkAt(const Vector2& local) const {
    for (const HrefInfo& info : m_HrefInfos)
        for (const Rect& box : info.boxes)
            if (box.Contains(local))
                return &info.name;
    return nullptr;
}

void LinkImageText::OnPointerClick(PointerEventData& eventData) {
    const RectTransform* rt = GetComponent<RectTransform>();
    if (!rt)
        return;
    // Screen pixels to the label's local space through its on-screen rectangle.
    const Rect local = rt->rect();
    const Rect screen = rt->screenRect();
    // Guards the divisions below against an empty rectangle.
    if (screen.width <= 0 || screen.height <= 0)
        return;
    // A pointer at x 150 over a screen rectangle starting at 100 and 200 wide, with a local one
    // starting at -50 and 100 wide, gives 50 * 100 / 200 - 50 = -25.
    const Vector2 p((eventData.position.x - screen.x) * local.width / screen.width + local.x,
                    (eventData.position.y - screen.y) * local.height / screen.height + local.y);
    if (const std::string* target = LinkAt(p))
        m_OnHrefClick.Invoke(*target);
}
