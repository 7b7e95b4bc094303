/*
 * Checks a UI as it is drawn and lists texts, buttons and pictures that are cut, out of bounds,
 * overlapping or covered. Inspect rebuilds the draw list and turns its commands into Elements in
 * draw order, reporting cut texts on the way. It then works out what full-window dimmers hide,
 * tests each element against the window, safe area and panel, and finally compares elements in
 * pairs. The later passes depend on that order: a higher index means drawn on top.
 */
#include "platform/ui/LayoutInspector.h"

#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/render/Font.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/SafeArea.h"
#include "platform/ui/UIModule.h"
#include "platform/ui/UITextSettings.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// Pixels an edge may stray before it counts: glyph boxes and rounded units are not exact.
constexpr float kSlack = 1.0f;
// From this opacity up, whatever lies beneath counts as hidden.
constexpr float kOpaque = 0.98f;
// The least opacity at which a panel can be a dimmer, or can count as covering a text.
constexpr float kDim = 0.5f;
// Panels fainter than this are not taken as the container of what is on them.
constexpr float kFaint = 0.04f;

enum class Kind { Text, Picture, Panel };

// One drawn command with what the checks need to know of it. Rectangles are in window pixels; ink
// ignores masks while box is cut by them, so a check picks one or the other depending on whether
// hidden parts matter.
struct Element {
    const UIDrawCommand* command = nullptr;
    GameObject* object = nullptr;
    Kind kind = Kind::Panel;
    Rect rect; // as drawn, pixels
    Rect clip; // the masks around it (the window when none)
    Rect ink;  // a text's glyphs, else the rect
    Rect box;  // what shows: the ink within the clip
    float alpha = 1;
    bool interactive = false;
    // A panel over the whole window that sets off what is drawn after it from the screen behind.
    bool dimmer = false;
    // Cleared when a dimmer is drawn later, which puts the element on the screen left behind.
    bool live = true;
    bool mayOverlap = false;
    bool mayLeave = false;
};

// Rectangles that only touch, or miss each other, give a default Rect, so callers can test the
// width alone to see whether anything is left.
Rect Intersection(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return x1 > x0 && y1 > y0 ? Rect::MinMaxRect(x0, y0, x1, y1) : Rect();
}

// The overlap must exceed the slack on both axes: a strip 50 wide and 1 high does not count.
bool Meets(const Rect& a, const Rect& b) {
    const Rect i = Intersection(a, b);
    return i.width > kSlack && i.height > kSlack;
}

bool Within(const Rect& inner, const Rect& outer) {
    return inner.xMin() >= outer.xMin() - kSlack && inner.yMin() >= outer.yMin() - kSlack &&
           inner.xMax() <= outer.xMax() + kSlack && inner.yMax() <= outer.yMax() + kSlack;
}

// Names from the root down, joined by slashes, so that objects sharing a name can be told apart in
// a report.
std::string PathOf(const GameObject* go) {
    std::string path = go->name();
    for (const Transform* t = go->transform()->parent(); t; t = t->parent())
        path = t->gameObject()->name() + "/" + path;
    return path;
}

// One of the two is the other's own: the same object, or one above the other.
bool Related(const GameObject* a, const GameObject* b) {
    return a == b || a->transform()->IsChildOf(b->transform()) || b->transform()->IsChildOf(a->transform());
}

std::string Px(const Rect& r) {
    char s[96];
    std::snprintf(s, sizeof s, "(%.0f,%.0f %.0fx%.0f px)", static_cast<double>(r.x), static_cast<double>(r.y),
                  static_cast<double>(r.width), static_cast<double>(r.height));
    return s;
}

// Keeps a report on one line and short: over 60 bytes, the first 57 and three dots remain.
std::string Quote(const std::string& text) {
    std::string s = text.size() > 60 ? text.substr(0, 57) + "..." : text;
    std::replace(s.begin(), s.end(), '\n', ' ');
    return "\"" + s + "\"";
}

// Font cache that lives for one inspection, so texts sharing a path load their font once.
class Fonts {
public:
    std::shared_ptr<Font> For(const std::string& path) {
        auto it = m_fonts.find(path);
        if (it != m_fonts.end())
            return it->second;
        std::shared_ptr<Font> f;
        if (!path.empty()) {
            Font::RegisterLoader();
            f = Resources::TryLoad<Font>(path);
        }
        // An empty path or a failed load falls back to the default font. That result is cached
        // under the path too, so a failing load is not tried again for every text.
        if (!f)
            f = Font::Default();
        return m_fonts.emplace(path, f).first->second;
    }

private:
    std::map<std::string, std::shared_ptr<Font>> m_fonts;
};

} // namespace

// Gives "rule: path: detail", or "rule: path and other: detail" when two elements are involved.
std::string LayoutInspector::Describe(const LayoutProblem& p) {
    std::string s = p.rule + ": " + p.path;
    if (!p.other.empty())
        s += " and " + p.other;
    return s + ": " + p.detail;
}

std::vector<LayoutProblem> LayoutInspector::Inspect(UIModule& ui) const {
    std::vector<LayoutProblem> problems;
    const auto report = [&](const char* rule, const Element& e, const Element* other, std::string detail) {
        problems.push_back(
            {rule, PathOf(e.object), other ? PathOf(other->object) : std::string(), std::move(detail)});
    };

    // Everything below reads this list, so it is rebuilt first to match the current state of the
    // UI.
    ui.BuildDrawList();
    const UIDrawList& list = ui.drawList();
    const Rect window(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    const Rect safe = Intersection(window, SafeArea::rect());
    Fonts fonts;
    TextLayout layout;

    std::vector<Element> elements;
    std::vector<Rect> masks;
    for (const UICanvasBatch& batch : list.canvases()) {
        // Masks do not carry over from one canvas to the next.
        masks.clear();
        for (const UIDrawCommand& c : list.commandsOf(batch)) {
            if (c.type == UIDrawCommandType::PushMask) {
                // Each entry is already cut by those outside it, so the top of the stack alone is
                // the full clip.
                masks.push_back(Intersection(masks.empty() ? window : masks.back(), c.screenRect));
                continue;
            }
            if (c.type == UIDrawCommandType::PopMask) {
                if (!masks.empty())
                    masks.pop_back();
                continue;
            }
            const Component* source = c.source.Get();
            // Without a source component there is no object to name in a report or to look up
            // flags on.
            if (!source)
                continue;
            Element e;
            e.command = &c;
            e.object = source->gameObject();
            bool ignore = false;
            // Flags add up along the whole chain of ancestors: one set anywhere above holds here,
            // and a lower LayoutCheck cannot switch it off.
            for (const Transform* t = e.object->transform(); t; t = t->parent())
                if (const auto* flags = t->gameObject()->GetComponent<LayoutCheck>()) {
                    ignore = ignore || flags->ignore;
                    e.mayOverlap = e.mayOverlap || flags->mayOverlap;
                    e.mayLeave = e.mayLeave || flags->mayLeaveScreen;
                }
            if (ignore)
                continue;
            e.rect = c.screenRect;
            // Only commands whose stencil test is Equal are held to the masks; others are measured
            // against the window even between a push and a pop.
            const bool masked = c.stencilCompare == UIStencilCompare::Equal && !masks.empty();
            e.clip = masked ? masks.back() : window;
            e.alpha = c.color.a;
            const auto* button = e.object->GetComponent<Button>();
            e.interactive = button && button->IsInteractable();
            if (c.type == UIDrawCommandType::Text) {
                e.kind = Kind::Text;
                const std::shared_ptr<Font> font = fonts.For(c.font);
                if (!font || !font->loaded())
                    continue;
                // The text is laid out here with the command's own settings and rectangle, because
                // the draw command holds the string and not the resulting glyphs.
                layout.Layout(*font, c.text, TextSettingsOf(c), c.screenRect.width, c.screenRect.height);
                if (layout.quads().empty())
                    continue;
                // The glyph quads carry the distance field's margin: take it off to get the ink.
                const float margin = font->padding() * layout.fontSize() / font->bakeSize();
                // The bounds start inside out, so the first quad sets all four.
                float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
                for (const TextQuad& q : layout.quads()) {
                    x0 = std::min(x0, q.position.xMin() + margin);
                    y0 = std::min(y0, q.position.yMin() + margin);
                    x1 = std::max(x1, q.position.xMax() - margin);
                    y1 = std::max(y1, q.position.yMax() - margin);
                }
                // Quad positions count from the text's rectangle; adding its corner turns them
                // into window pixels.
                const Rect ink = Rect::MinMaxRect(c.screenRect.x + x0, c.screenRect.y + y0,
                                                  c.screenRect.x + x1, c.screenRect.y + y1);
                e.ink = ink;
                e.box = Intersection(ink, e.clip);
                // Leaving here also skips the cut checks, so entries scrolled wholly out of a
                // strip raise no reports.
                if (e.box.width <= 0)
                    continue; // nothing of it shows
                const std::string what = Quote(c.text);
                if (layout.droppedLines() > 0)
                    report("cut", e, nullptr,
                           what + " loses " + std::to_string(layout.droppedLines()) + " line(s) in " +
                               Px(c.screenRect));
                if (layout.brokeInsideWord())
                    report("cut", e, nullptr, what + " breaks a word to fit " + Px(c.screenRect));
                // Best-fit text may shrink, but only to a share of its largest size in pixels. If
                // minBestFit were 0.7, a maximum of 40 at pixel scale 2 would be reported below
                // 56.
                if (c.bestFit &&
                    layout.fontSize() < minBestFit * static_cast<float>(c.bestFitMaxSize) * c.pixelScale)
                    report("cut", e, nullptr,
                           what + " shrinks to " +
                               std::to_string(
                                   static_cast<int>(100 * layout.fontSize() /
                                                    (static_cast<float>(c.bestFitMaxSize) * c.pixelScale))) +
                               "% of its size");
                // At most one of these two is reported: the mask is looked at only when the ink
                // fits the text's own rectangle. mayLeaveScreen excuses the mask but not the
                // rectangle.
                if (!Within(ink, c.screenRect))
                    report("cut", e, nullptr,
                           what + " runs past its rectangle: ink " + Px(ink) + " in " + Px(c.screenRect));
                else if (!e.mayLeave && !Within(ink, e.clip))
                    report("cut", e, nullptr,
                           what + " is clipped by a mask: ink " + Px(ink) + " in " + Px(e.clip));
            } else {
                // Untextured, sliced and tiled quads are treated as backgrounds that content may
                // sit on; any other textured quad is a picture that should stay visible.
                const bool plain = c.texture.empty() && !c.textureObject;
                e.kind = plain || c.quadType == UIQuadType::Sliced || c.quadType == UIQuadType::Tiled
                             ? Kind::Panel
                             : Kind::Picture;
                e.ink = e.rect;
                e.box = Intersection(e.rect, e.clip);
                if (e.box.width <= 0)
                    continue;
                // It has to cover the window both by its rectangle and, if masked, by its clip; a
                // panel cut down by a mask dims only a part.
                e.dimmer = e.kind == Kind::Panel && e.alpha >= kDim && Within(window, e.rect) &&
                           (c.stencilCompare != UIStencilCompare::Equal || Within(window, e.clip));
            }
            elements.push_back(e);
        }
    }

    // What a dimmer covers is the screen left behind: how much of it the dimmers above hide.
    std::vector<float> hidden(elements.size(), 0.0f);
    {
        float above = 0;
        // Walks from the topmost element down, so `above` holds the joint opacity of the dimmers
        // drawn later. Dimmers at 0.6 and 0.5 together hide 1 - 0.4 * 0.5 = 0.8.
        for (size_t i = elements.size(); i-- > 0;) {
            hidden[i] = above;
            if (elements[i].dimmer) {
                above = 1 - (1 - above) * (1 - elements[i].alpha);
                for (size_t k = 0; k < i; ++k)
                    elements[k].live = false;
            }
        }
    }

    // The panel an element sits in: the nearest drawn ancestor panel, even a faint one (a row).
    const auto panelOf = [&](size_t i) -> const Element* {
        // Going back through the draw order finds the ancestor panel drawn last before the
        // element. Panels on the element's own object are passed over, as they are its own
        // background and not its container.
        for (size_t k = i; k-- > 0;) {
            const Element& p = elements[k];
            if (p.kind == Kind::Panel && !p.dimmer && p.alpha >= kFaint && p.object != elements[i].object &&
                elements[i].object->transform()->IsChildOf(p.object->transform()))
                return &p;
        }
        return nullptr;
    };

    for (size_t i = 0; i < elements.size(); ++i) {
        const Element& e = elements[i];
        // Plain panels that are not buttons may stick out; only what a player reads, presses or
        // looks at is checked.
        if (!e.live || e.mayLeave || e.dimmer ||
            !(e.kind == Kind::Text || e.interactive || e.kind == Kind::Picture))
            continue;
        const Rect& seen = e.ink;
        // The first failing test wins, so an element gets one report here. Pictures are spared the
        // window and safe area, since art may bleed off the screen, but not their panel. The
        // window tests use the unclipped ink, while the panel test uses the visible box, so parts
        // a mask already hides do not count as sticking out.
        if (e.kind != Kind::Picture && !Within(seen, window))
            report("outside", e, nullptr, "past the window " + Px(window) + ": " + Px(seen));
        else if (e.kind != Kind::Picture && !Within(seen, safe))
            report("outside", e, nullptr, "past the safe area " + Px(safe) + ": " + Px(seen));
        else if (const Element* panel = panelOf(i); panel && !Within(e.box, panel->rect))
            report("outside", e, panel, "sticks out of its panel " + Px(panel->rect) + ": " + Px(e.box));
    }

    for (size_t i = 0; i < elements.size(); ++i) {
        const Element& a = elements[i];
        if (a.dimmer)
            continue;
        // Each pair is visited once, and b is always the one drawn later, so b lies over a.
        for (size_t j = i + 1; j < elements.size(); ++j) {
            const Element& b = elements[j];
            // Only visible parts are compared, and an object may overlap its own ancestors and
            // descendants, as a label does its button.
            if (b.dimmer || !Meets(a.box, b.box) || Related(a.object, b.object))
                continue;
            // If a is live, so is b, because a dimmer drawn after b would also have been drawn
            // after a. Past this branch both belong to the top screen. mayOverlap is tested only
            // after it and so does not excuse reading through.
            if (!a.live) {
                // Behind the top screen: it must not read through the top screen's panels.
                const float cover = 1 - (1 - hidden[i]) * (1 - b.alpha);
                // The dimmers and the panel are judged together: a dimmer at 0.7 and a panel at
                // 0.8 hide 0.94 of the text, which is reported, while 0.9 and 0.9 hide 0.99, which
                // is not.
                if (a.kind == Kind::Text && hidden[i] < kOpaque && b.live && b.kind == Kind::Panel &&
                    b.alpha >= kDim && cover < kOpaque)
                    report("shows-through", a, &b,
                           "reads through a panel at " + std::to_string(static_cast<int>(b.alpha * 100)) +
                               "% opacity over a dimmer at " +
                               std::to_string(static_cast<int>(hidden[i] * 100)) + "%");
                continue;
            }
            if (a.mayOverlap || b.mayOverlap)
                continue;
            const bool aText = a.kind == Kind::Text, bText = b.kind == Kind::Text;
            // From here the cases run from the most specific to the least, and each pair yields
            // one report at most.
            if (aText && bText) {
                report("overlap", a, &b, "two texts meet: " + Px(a.box) + " and " + Px(b.box));
                continue;
            }
            // Holds whichever of the two is drawn on top; the report names the text first either
            // way.
            if ((aText && (b.kind == Kind::Picture || b.interactive)) ||
                (bText && (a.kind == Kind::Picture || a.interactive))) {
                report("overlap", aText ? a : b, aText ? &b : &a,
                       "a text meets a " + std::string((aText ? b : a).interactive ? "button" : "picture") +
                           ": " + Px(aText ? a.box : b.box) + " and " + Px(aText ? b.box : a.box));
                continue;
            }
            if (a.interactive && b.interactive) {
                report("overlap", a, &b, "two buttons meet: " + Px(a.rect) + " and " + Px(b.rect));
                continue;
            }
            // A later panel over something meant to be seen: opaque, it hides it; half opaque or
            // more over a text, the text reads through it.
            if (b.kind != Kind::Panel)
                continue;
            // An interactive panel over a text or button was reported above, so this is left for
            // plain backgrounds and for pictures under any panel. Between 0.5 and 0.98 opacity
            // only texts are reported; buttons and pictures may show through.
            if (b.alpha >= kOpaque && (aText || a.interactive || a.kind == Kind::Picture))
                report("covered", a, &b, "under a panel: " + Px(Intersection(a.box, b.box)));
            else if (b.alpha >= kDim && aText)
                report("covered", a, &b,
                       "under a panel at " + std::to_string(static_cast<int>(b.alpha * 100)) +
                           "% opacity: " + Px(Intersection(a.box, b.box)));
        }
    }
    return problems;
}
