#pragma once
// How a text command of the draw list is laid out: its sizes in pixels and its wrapping, best
// fit and rich-text rules. One place for the renderer, which draws it, and the layout inspector,
// which measures what would be drawn.

#include "platform/render/TextLayout.h"
#include "platform/ui/UIDrawList.h"

inline TextSettings TextSettingsOf(const UIDrawCommand& c) {
    const float px = c.pixelScale;
    TextSettings ts;
    ts.fontSize = static_cast<float>(c.fontSize) * px;
    ts.alignment = c.alignment;
    ts.lineSpacing = c.lineSpacing;
    ts.wrap = c.wrap;
    ts.overflowVertical = c.overflowVertical;
    ts.bestFit = c.bestFit;
    ts.bestFitMinSize = static_cast<float>(c.bestFitMinSize) * px;
    ts.bestFitMaxSize = static_cast<float>(c.bestFitMaxSize) * px;
    ts.richText = c.richText;
    ts.unitScale = px; // inline pictures' gaps are sized in canvas units
    return ts;
}
