#pragma once
// Checks the screens shown at this moment the way a player's eye would, from what the UI module
// would draw (rectangles, and the glyph boxes of every text as the renderer lays it out), and
// draws nothing, so it runs headless. It reports:
// - overlap: two texts, a text and a picture or button that is not its own (an ancestor or a
//   descendant), or two buttons, on top of each other;
// - cut: a text that loses lines or breaks a word, runs past its rectangle or the masks around
//   it, or that best fit shrinks below minBestFit of its size;
// - outside: a text or a button past the window or the safe area;
// - covered: a text, picture or button under a later panel of another part of the screen, half
//   opaque or more (the house banner over the clock, a panel over a title); a panel less than
//   opaque over it says "shows through";
// - shows-through: a text behind a full-window dimmer (a screen left behind by the one on top)
//   under a panel of the top screen that is not opaque, so it reads through the panel.
// A quad covering the whole window with half opacity or more is a dimmer: what was drawn before
// it is behind the screen on top and only the last rule applies to it. The content declares
// what is allowed with LayoutCheck on the objects concerned.

#include <string>
#include <vector>

class UIModule;

struct LayoutProblem {
    std::string rule;   // overlap, cut, outside, covered, shows-through
    std::string path;   // the element at fault, "Root/Child/..."
    std::string other;  // the element it meets, or ""
    std::string detail; // what was seen
};

class LayoutInspector {
public:
    // Best fit may shrink a text down to this share of its design size (its largest size).
    float minBestFit = 0.6f;

    std::vector<LayoutProblem> Inspect(UIModule& ui) const;
    // "rule: path [and other]: detail".
    static std::string Describe(const LayoutProblem& p);
};
