/*
 * Derives rectangles on demand by finding the root canvas, recording the path up to it, and
 * walking back down while placing each rectangle in its parent's. The walk accumulates the pivot
 * position and the scale in canvas units, and the public getters turn the resulting frame into
 * local, canvas or screen rectangles. Nothing is cached, so a changed field shows in the next
 * call, at the cost of a walk through the ancestors each time.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"

void RectTransform::Place(const Rect& parentLocal, const Vector2& anchorMin, const Vector2& anchorMax,
                          const Vector2& pivot, const Vector2& anchoredPosition, const Vector2& sizeDelta,
                          Vector2& pivotInParent, Rect& local) {
    const Vector2 parentMin = parentLocal.position();
    const Vector2 parentSize = parentLocal.size();
    const Vector2 a0 = parentMin + Vector2::Scale(anchorMin, parentSize);
    const Vector2 a1 = parentMin + Vector2::Scale(anchorMax, parentSize);
    // With equal anchors the anchor box is empty and the size is sizeDelta alone. With anchors 0
    // and 1 in a parent 1920 wide, a sizeDelta of -40 gives 1880.
    const Vector2 size = (a1 - a0) + sizeDelta;
    // The pivot sits at its fraction of the anchor box, moved by the anchored position.
    pivotInParent = a0 + Vector2::Scale(a1 - a0, pivot) + anchoredPosition;
    local = Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition - Vector2::Scale(sizeDelta, pivot);
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition + Vector2::Scale(sizeDelta, Vector2::one - pivot);
}

void RectTransform::SetOffsetMin(const Vector2& v) {
    const Vector2 change = v - offsetMin();
    sizeDelta -= change;
    // Moves the pivot by the share that keeps offsetMax unchanged. With pivot 0.5, position 0 and
    // size delta 100, raising the minimum from -50 to -30 gives size delta 80 and position 10, so
    // the maximum stays at 50.
    anchoredPosition += Vector2::Scale(change, Vector2::one - pivot);
}

void RectTransform::SetOffsetMax(const Vector2& v) {
    const Vector2 change = v - offsetMax();
    sizeDelta += change;
    // The mirror case: shifting by the pivot's share of the change keeps offsetMin where it was.
    anchoredPosition += Vector2::Scale(change, pivot);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    if (axis != 0 && axis != 1)
        return;
    const Transform* parent = transform()->parent();
    const RectTransform* parentRect = parent ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
    const float parentSize = parentRect ? parentRect->rect().size()[axis] : 0.0f;
    // In a parent 400 wide with anchors 0 and 1, a size of 300 stores -100. Without a parent
    // rectangle the size is stored as it is.
    sizeDelta[axis] = size - parentSize * (anchorMax[axis] - anchorMin[axis]);
}

namespace {
// The topmost canvas above (or on) t: nested canvases draw as part of their root canvas.
Transform* RootCanvasTransform(Transform* t) {
    Transform* found = nullptr;
    // Does not stop at the first canvas found, so the last match, the outermost one, wins.
    for (Transform* p = t; p; p = p->parent())
        if (p->gameObject()->GetComponent<Canvas>())
            found = p;
    return found;
}
} // namespace

Canvas* RectTransform::canvas() const {
    Transform* root = RootCanvasTransform(transform());
    return root ? root->gameObject()->GetComponent<Canvas>() : nullptr;
}

RectTransform::Frame RectTransform::ComputeFrame() const {
    Transform* self = transform();
    Transform* root = RootCanvasTransform(self);
    Frame f;
    if (!root) {
        // Without a canvas the parent counts as an empty rectangle, so the size is just sizeDelta.
        // The origin serves only as scratch output here and is cleared next.
        Place(Rect(), anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, f.canvasOrigin, f.local);
        f.canvasOrigin = Vector2::zero;
        f.canvasScale = Vector2::one;
        return f;
    }
    // Walk down from the canvas; the chain is short in practice.
    Transform* path[64];
    int depth = 0;
    // Fills the path from this object upwards, so the root ends up at depth - 1. The 64 slots hold
    // the canvas and up to 63 levels below it.
    for (Transform* t = self; t && depth < 64; t = t->parent()) {
        path[depth++] = t;
        if (t == root)
            break;
    }
    if (path[depth - 1] != root) {
        // Deeper than any real UI: no place on screen rather than a wrong one.
        f.canvasScale = Vector2::one;
        return f;
    }
    const Canvas* c = root->gameObject()->GetComponent<Canvas>();
    f = {};
    f.underCanvas = true;
    f.scaleFactor = c->scaleFactor();
    const Vector2 size = c->size();
    const RectTransform* rootRect = root->gameObject()->GetComponent<RectTransform>();
    // The root takes its size from the canvas. Of its own RectTransform only the pivot is used,
    // not the anchors or size delta.
    const Vector2 rootPivot = rootRect ? rootRect->pivot : Vector2(0.5f, 0.5f);
    f.local = Rect(-rootPivot.x * size.x, -rootPivot.y * size.y, size.x, size.y);
    // Puts the canvas's bottom-left corner at zero: at width 1920 and pivot 0.5 the origin is 960
    // and the local x is -960.
    f.canvasOrigin = Vector2::Scale(rootPivot, size);
    f.canvasScale = Vector2::one;
    // Starts just below the root, which is already set up; when this object is the root itself,
    // the loop does not run.
    for (int i = depth - 2; i >= 0; --i) {
        Transform* t = path[i];
        Vector2 pivotInParent;
        // An object without a RectTransform hands its parent's rectangle on to its children.
        Rect local = f.local;
        if (const RectTransform* rt = t->gameObject()->GetComponent<RectTransform>())
            Place(f.local, rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, rt->sizeDelta,
                  pivotInParent, local);
        // Uses the ancestors' scale before this object's own is multiplied in, since the pivot
        // lies in the parent's space. Under a scale of 2, a pivot at 10 adds 20 canvas units.
        f.canvasOrigin += Vector2::Scale(f.canvasScale, pivotInParent);
        const Vector3 s = t->localScale();
        f.canvasScale = Vector2::Scale(f.canvasScale, Vector2(s.x, s.y));
        f.local = local;
    }
    return f;
}

Rect RectTransform::rect() const {
    return ComputeFrame().local;
}

Rect RectTransform::canvasRect() const {
    const Frame f = ComputeFrame();
    if (!f.underCanvas)
        return {};
    const Vector2 a = f.canvasOrigin + Vector2::Scale(f.canvasScale, f.local.position());
    const Vector2 b = f.canvasOrigin + Vector2::Scale(f.canvasScale, f.local.position() + f.local.size());
    // A negative scale swaps the two corners, so they are sorted to keep width and height from
    // going negative.
    return Rect::MinMaxRect(Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Max(a.x, b.x),
                            Mathf::Max(a.y, b.y));
}

Rect RectTransform::screenRect() const {
    const float k = ComputeFrame().scaleFactor;
    const Rect c = canvasRect();
    return Rect(c.x * k, c.y * k, c.width * k, c.height * k);
}

void RectTransform::GetWorldCorners(std::array<Vector3, 4>& corners) const {
    const Rect r = screenRect();
    corners[0] = Vector3(r.xMin(), r.yMin(), 0);
    corners[1] = Vector3(r.xMin(), r.yMax(), 0);
    corners[2] = Vector3(r.xMax(), r.yMax(), 0);
    corners[3] = Vector3(r.xMax(), r.yMin(), 0);
}

void RectTransform::Reflect(Reflector& r) {
    r.Field("anchorMin", &RectTransform::anchorMin);
    r.Field("anchorMax", &RectTransform::anchorMax);
    r.Field("pivot", &RectTransform::pivot);
    r.Field("anchoredPosition", &RectTransform::anchoredPosition);
    r.Field("sizeDelta", &RectTransform::sizeDelta);
}
