#pragma once
// The UI rectangle of an object, beside its Transform: anchors in the parent's rectangle, a
// pivot, an anchored position and a size delta, all in canvas units. The rectangle is derived
// from the parent chain whenever it is asked for, so code that moves a button (anchoredPosition)
// sees the result at once; the UI module lays the whole tree out before events and drawing.
//
// Spaces: local = relative to this object's pivot; canvas = canvas units from the canvas's
// bottom-left corner; screen = pixels from the screen's bottom-left corner, y up. The Transform's
// localScale.x/y scales the object and its children about the pivot; its position and rotation
// are not used by the UI.

#include "platform/core/Component.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <array>

class Canvas;

class RectTransform final : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100.0f, 100.0f};

    // Accessors in the classic style, for code that reads better with them.
    Vector2 GetAnchoredPosition() const { return anchoredPosition; }
    void SetAnchoredPosition(const Vector2& p) { anchoredPosition = p; }
    // Offsets of the lower-left and upper-right corners from their anchors.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(const Vector2& v);
    void SetOffsetMax(const Vector2& v);
    // Sets the size along one axis (0 = x, 1 = y) keeping the anchors; with stretched anchors the
    // size delta takes what the parent does not give.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // The rectangle in local space (relative to the pivot), as the classic `rect`.
    Rect rect() const;
    // Canvas and screen rectangles, including ancestors' scales; zero-size when not under a canvas.
    Rect canvasRect() const;
    Rect screenRect() const;
    // Screen-pixel corners: bottom-left, top-left, top-right, bottom-right (z = 0).
    void GetWorldCorners(std::array<Vector3, 4>& corners) const;
    // The canvas this rectangle belongs to (the nearest root canvas above it), or null.
    Canvas* canvas() const;

    // The layout rule, shared by the on-demand getters and the UI module's pass. Given the
    // parent's local rect, yields the pivot's position in the parent's local space and this
    // rect in its own local space.
    static void Place(const Rect& parentLocal, const Vector2& anchorMin, const Vector2& anchorMax,
                      const Vector2& pivot, const Vector2& anchoredPosition, const Vector2& sizeDelta,
                      Vector2& pivotInParent, Rect& local);

    static void Reflect(Reflector& r);

    // Where a layout group last put this rectangle (anchored position per axis), so the group
    // rewrites the position only when its own answer changes (LayoutGroup).
    struct LayoutPlacement {
        Vector2 position;
        bool valid[2] = {false, false};
    };
    LayoutPlacement layoutPlacement;

private:
    struct Frame {
        Rect local;            // this rect, relative to the pivot
        Vector2 canvasOrigin;  // the pivot in canvas units
        Vector2 canvasScale;   // local units to canvas units
        float scaleFactor = 1; // canvas units to pixels
        bool underCanvas = false;
    };
    Frame ComputeFrame() const;
};
