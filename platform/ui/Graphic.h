#pragma once
// Base of everything the UI draws and hit-tests. A bare Graphic draws nothing but still catches
// pointers over its rectangle when raycastTarget is on: an invisible touch blocker. Subclasses
// add their draw commands and may change how they hit-test or how masks clip them.

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/ui/UIDrawList.h"

class Graphic : public Component {
public:
    Color color = Color::white;
    bool raycastTarget = true;
    // Whether enclosing masks clip it.
    bool maskable = true;

    // Multiplied into the colour when drawing; buttons use it for their pressed and disabled looks
    // so the designer's colour stays as set.
    Color stateTint() const { return m_stateTint; }
    void SetStateTint(const Color& tint) { m_stateTint = tint; }

    // Adds this graphic's commands; ctx carries the rect, final colour and stencil test.
    virtual void PopulateDrawList(UIDrawList& list, const UIDrawContext& ctx) const;
    // Whether a screen point inside the graphic's screen rect (or near it) hits it.
    virtual bool IsRaycastLocationValid(const Vector2& screenPoint, const Rect& screenRect) const;
    // The stencil test for this graphic given the number of active masks on it and its ancestors
    // (maskDepth) and whether its own object carries one of them.
    virtual UIStencilCompare StencilCompare(int maskDepth, bool ownObjectHasMask) const;

    static void Reflect(Reflector& r);

private:
    Color m_stateTint = Color::white;
};
