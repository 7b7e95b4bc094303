/*
 * Lays out the enabled root canvases, turns them into a draw list and sends pointer events to the
 * objects under the mouse, a touch or a simulated tap. Layout flattens each canvas tree into a
 * depth-first run of nodes; drawing walks that run forwards and hit testing walks it backwards, so
 * what is drawn last is hit first. The nodes are reused only while m_layoutValid is set, so code
 * that may move or hide something has to clear it. Pointer handlers can call back into the module,
 * which is why pointer states are looked up again after each delivery.
 */
#include "platform/ui/UIModule.h"

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/IBeginDragHandler.h"
#include "platform/ui/IDragHandler.h"
#include "platform/ui/IEndDragHandler.h"
#include "platform/ui/IPointerClickHandler.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerUpHandler.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/PointerBindings.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The event being delivered, null outside Execute. It points at the caller's local copy, so it
// must not be kept after the handler returns.
const PointerEventData* g_currentEvent = nullptr;

// Whether c takes events of the kind. For Drag this means "is a drag target": an IDragHandler,
// or bindings for any part of a drag.
bool Handles(Component* c, PointerEventKind kind) {
    // A disabled or dying component counts as no handler, so FindHandler goes on to the parents
    // instead of stopping at it.
    if (c->isDestroying() || !c->isActiveAndEnabled())
        return false;
    if (auto* b = dynamic_cast<PointerBindings*>(c)) {
        if (kind == PointerEventKind::Drag)
            return b->Handles(PointerEventKind::BeginDrag) || b->Handles(PointerEventKind::Drag) ||
                   b->Handles(PointerEventKind::EndDrag);
        return b->Handles(kind);
    }
    switch (kind) {
    case PointerEventKind::Down:
        return dynamic_cast<IPointerDownHandler*>(c) != nullptr;
    case PointerEventKind::Up:
        return dynamic_cast<IPointerUpHandler*>(c) != nullptr;
    case PointerEventKind::Click:
        return dynamic_cast<IPointerClickHandler*>(c) != nullptr;
    case PointerEventKind::BeginDrag:
        return dynamic_cast<IBeginDragHandler*>(c) != nullptr;
    case PointerEventKind::Drag:
        return dynamic_cast<IDragHandler*>(c) != nullptr;
    case PointerEventKind::EndDrag:
        return dynamic_cast<IEndDragHandler*>(c) != nullptr;
    }
    return false;
}

// Climbs from start towards the root and returns the first object with a component that takes the
// kind, so a hit on a button's label reaches the button. A null start gives null.
GameObject* FindHandler(GameObject* start, PointerEventKind kind) {
    for (Transform* t = start ? start->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (Handles(c.get(), kind))
                return t->gameObject();
    return nullptr;
}

// Calls only the method that matches kind, even on a component that implements several of the
// interfaces. Execute has already filtered the components through Handles.
void Deliver(Component* c, PointerEventKind kind, PointerEventData& data) {
    if (auto* b = dynamic_cast<PointerBindings*>(c)) {
        b->Dispatch(kind, data);
        return;
    }
    switch (kind) {
    case PointerEventKind::Down:
        if (auto* h = dynamic_cast<IPointerDownHandler*>(c))
            h->OnPointerDown(data);
        break;
    case PointerEventKind::Up:
        if (auto* h = dynamic_cast<IPointerUpHandler*>(c))
            h->OnPointerUp(data);
        break;
    case PointerEventKind::Click:
        if (auto* h = dynamic_cast<IPointerClickHandler*>(c))
            h->OnPointerClick(data);
        break;
    case PointerEventKind::BeginDrag:
        if (auto* h = dynamic_cast<IBeginDragHandler*>(c))
            h->OnBeginDrag(data);
        break;
    case PointerEventKind::Drag:
        if (auto* h = dynamic_cast<IDragHandler*>(c))
            h->OnDrag(data);
        break;
    case PointerEventKind::EndDrag:
        if (auto* h = dynamic_cast<IEndDragHandler*>(c))
            h->OnEndDrag(data);
        break;
    }
}

// Builds the path from the leaf upwards: "Title" becomes "Panel/Title", then "Canvas/Panel/Title".
// This is the form FindObject takes.
std::string PathOf(const GameObject* go) {
    std::string path = go->name();
    for (const Transform* t = go->transform()->parent(); t; t = t->parent())
        path = t->gameObject()->name() + "/" + path;
    return path;
}

} // namespace

// Room for 16 pointers held at once and 8 nested masks before either vector has to grow.
UIModule::UIModule() {
    m_pointers.reserve(16);
    m_maskStack.reserve(8);
}

UIModule::~UIModule() = default;

const PointerEventData* UIModule::currentPointerEvent() {
    return g_currentEvent;
}

// ---------------------------------------------------------------- layout

void UIModule::Layout() {
    // Both lists are rebuilt from nothing, so node indices and references from an earlier layout
    // are meaningless afterwards.
    m_nodes.clear();
    m_canvases.clear();
    const auto& list = Canvas::enabledCanvases();
    for (size_t i = 0; i < list.size(); ++i) {
        Canvas* c = list[i].Get();
        // A nested canvas gets no entry of its own: its objects are reached through the tree of
        // its root canvas, and an entry would add them twice.
        if (!c || c->isDestroying() || !c->isActiveAndEnabled() || !c->isRootCanvas())
            continue;
        CanvasEntry e;
        e.canvas = c;
        // Group 0 sorts first, so camera canvases are drawn below the overlay canvases of group 1
        // and are hit after them.
        e.group = c->usesCamera() ? 0 : 1;
        // The camera is dereferenced only for a canvas that uses one. Without a callback the
        // camera canvases all get 0 and sortingOrder decides between them.
        e.cameraOrder = e.group == 0 && m_cameraOrder ? m_cameraOrder(*c->worldCamera.Get()) : 0.0f;
        e.enableOrder = i;
        e.scaleFactor = c->scaleFactor();
        m_canvases.push_back(e);
    }
    // Ties keep the enable order; std::sort in place needs no buffer, unlike stable_sort.
    std::sort(m_canvases.begin(), m_canvases.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.cameraOrder != b.cameraOrder)
            return a.cameraOrder < b.cameraOrder;
        // Reached only within the same group and camera order: a camera canvas with sortingOrder
        // 10 still comes before an overlay canvas with 0.
        if (a.canvas->sortingOrder != b.canvas->sortingOrder)
            return a.canvas->sortingOrder < b.canvas->sortingOrder;
        return a.enableOrder < b.enableOrder;
    });
    // Containers size and place their children before anything reads a rectangle.
    for (CanvasEntry& e : m_canvases)
        m_rebuilder.Rebuild(*e.canvas->transform());
    for (CanvasEntry& e : m_canvases) {
        // The canvas owns the nodes in [firstNode, endNode). The range is empty if AddNode rejects
        // the canvas object.
        e.firstNode = m_nodes.size();
        AddNode(e.canvas->gameObject(), -1, e.scaleFactor);
        e.endNode = m_nodes.size();
    }
    m_layoutValid = true;
}

// Lets several hit tests in a row share one layout. It notices no changes itself and relies on the
// flag having been cleared.
void UIModule::EnsureLayout() {
    if (!m_layoutValid)
        Layout();
}

// Appends the object and then its children, so a parent always precedes its descendants and a
// subtree is one unbroken range. An inactive or dying object is left out together with everything
// below it.
void UIModule::AddNode(GameObject* object, int parentIndex, float scaleFactor) {
    if (!object->activeSelf() || object->isDestroying())
        return;
    const size_t index = m_nodes.size();
    Node n;
    n.object = object;
    CanvasGroup* group = nullptr;
    Mask* mask = nullptr;
    for (const auto& c : object->components()) {
        if (c->isDestroying())
            continue;
        Component* comp = c.get();
        // The first component of each kind wins; further graphics, masks or groups on the same
        // object are ignored.
        if (!n.rect)
            n.rect = dynamic_cast<RectTransform*>(comp);
        if (!n.graphic)
            n.graphic = dynamic_cast<Graphic*>(comp);
        if (!mask)
            mask = dynamic_cast<Mask*>(comp);
        if (!group)
            group = dynamic_cast<CanvasGroup*>(comp);
    }
    if (parentIndex < 0) {
        // The canvas itself covers the screen, whatever its own rect says.
        const Vector2 size(static_cast<float>(Screen::width()) / scaleFactor,
                           static_cast<float>(Screen::height()) / scaleFactor);
        // A node's local rect is relative to its pivot and origin is where that pivot lies on the
        // canvas. For a 1920x1080 screen at scale factor 2 the size is 960x540; with a centred
        // pivot local starts at (-480, -270) and origin is (480, 270), which puts the bottom-left
        // corner at (0, 0).
        const Vector2 pivot = n.rect ? n.rect->pivot : Vector2(0.5f, 0.5f);
        n.local = Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
        n.origin = Vector2::Scale(pivot, size);
    } else {
        // This reference holds only until the push_back below, which may move the nodes.
        const Node& p = m_nodes[static_cast<size_t>(parentIndex)];
        Vector2 pivotInParent;
        // An object without a RectTransform keeps its parent's rect, so its children are still
        // placed against something.
        n.local = p.local;
        if (n.rect)
            RectTransform::Place(p.local, n.rect->anchorMin, n.rect->anchorMax, n.rect->pivot,
                                 n.rect->anchoredPosition, n.rect->sizeDelta, pivotInParent, n.local);
        // The offset to the pivot is in the parent's space, so the parent's scale applies and not
        // the object's own: parent origin 50, scale 2 and offset 100 give 250. The object's own
        // scale joins afterwards and therefore grows it around its pivot.
        n.origin = p.origin + Vector2::Scale(p.scale, pivotInParent);
        const Vector3 s = object->transform()->localScale();
        n.scale = Vector2::Scale(p.scale, Vector2(s.x, s.y));
        n.alpha = p.alpha;
        n.blocksRaycasts = p.blocksRaycasts;
        n.maskDepth = p.maskDepth;
        n.nearestMask = p.nearestMask;
    }
    // Alphas multiply down the tree: 0.5 inside 0.5 gives 0.25, or 0.5 if the inner group ignores
    // its parents. Likewise, once a group stops blocking raycasts, only a group that ignores its
    // parents can turn them on again below it.
    if (group && group->isActiveAndEnabled()) {
        if (group->ignoreParentGroups) {
            n.alpha = group->alpha;
            n.blocksRaycasts = group->blocksRaycasts;
        } else {
            n.alpha *= group->alpha;
            n.blocksRaycasts = n.blocksRaycasts && group->blocksRaycasts;
        }
    }
    // Masks form a linked list through node indices: nearestMask starts the chain and parentMask
    // leads outwards until it is negative. The mask's own node is included, so its graphic counts
    // as being inside the mask.
    if (mask && mask->isActiveAndEnabled()) {
        n.mask = mask;
        n.parentMask = n.nearestMask;
        n.nearestMask = static_cast<int>(index);
        ++n.maskDepth;
    }
    // A negative scale swaps the corners, so they are sorted again: local x from 0 to 100 with
    // origin 200 and scale -1 gives 200 and 100, stored as 100 to 200.
    const Vector2 a = n.origin + Vector2::Scale(n.scale, n.local.position());
    const Vector2 b = n.origin + Vector2::Scale(n.scale, n.local.position() + n.local.size());
    n.canvasRect = Rect::MinMaxRect(Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Max(a.x, b.x),
                                    Mathf::Max(a.y, b.y));
    n.screenRect = Rect(n.canvasRect.x * scaleFactor, n.canvasRect.y * scaleFactor,
                        n.canvasRect.width * scaleFactor, n.canvasRect.height * scaleFactor);
    // The node has to be stored before the recursion, because the children read their parent
    // through its index.
    m_nodes.push_back(n);
    for (Transform* child : object->transform()->children())
        AddNode(child->gameObject(), static_cast<int>(index), scaleFactor);
    // Written through the index, as adding the children may have moved the vector. The end is one
    // past the last descendant.
    m_nodes[index].subtreeEnd = m_nodes.size();
}

// ---------------------------------------------------------------- drawing

void UIModule::BuildDrawList() {
    // A full pass rather than EnsureLayout: a Raycast earlier in the frame may have left the flag
    // set although objects have changed since.
    Layout();
    m_drawList.Clear();
    for (const CanvasEntry& e : m_canvases) {
        UICanvasBatch& batch = m_drawList.AddCanvas();
        batch.canvas = Ref<Component>(e.canvas);
        batch.worldCamera = e.canvas->usesCamera() ? e.canvas->worldCamera : Ref<Component>();
        batch.overlay = e.group == 1;
        batch.sortingOrder = e.canvas->sortingOrder;
        batch.planeDistance = e.canvas->planeDistance;
        batch.scaleFactor = e.scaleFactor;
        batch.width = static_cast<float>(Screen::width()) / e.scaleFactor;
        batch.height = static_cast<float>(Screen::height()) / e.scaleFactor;
        // AddCanvas has just appended the batch, so it is the last one.
        const size_t batchIndex = m_drawList.canvases().size() - 1;

        // Repeats the rect and depth of the matching push, so the stencil is put back exactly
        // where it was raised.
        const auto popMask = [&](size_t maskNode) {
            const Node& m = m_nodes[maskNode];
            UIDrawContext ctx;
            ctx.rect = m.canvasRect;
            ctx.screenRect = m.screenRect;
            ctx.pixelScale = e.scaleFactor * Mathf::Abs(m.scale.x);
            ctx.stencilRef = m.maskDepth;
            ctx.source = Ref<Component>(m.mask);
            m_drawList.AddCommand(UIDrawCommandType::PopMask, ctx);
        };
        m_maskStack.clear();
        for (size_t i = e.firstNode; i < e.endNode; ++i) {
            // A mask stays open until the walk leaves its subtree. Several can end at the same
            // node: with an outer mask at node 2 and an inner one at node 4, both with subtreeEnd
            // 6, reaching node 6 pops the inner and then the outer.
            while (!m_maskStack.empty() && i >= m_nodes[m_maskStack.back()].subtreeEnd) {
                popMask(m_maskStack.back());
                m_maskStack.pop_back();
            }
            const Node& n = m_nodes[i];
            const float pixelScale = e.scaleFactor * Mathf::Abs(n.scale.x);
            if (n.mask) {
                UIDrawContext ctx;
                ctx.rect = n.canvasRect;
                ctx.screenRect = n.screenRect;
                ctx.pixelScale = pixelScale;
                ctx.stencilRef = n.maskDepth;
                ctx.source = Ref<Component>(n.mask);
                UIDrawCommand& push = m_drawList.AddCommand(UIDrawCommandType::PushMask, ctx);
                push.showMaskGraphic = n.mask->showMaskGraphic;
                // The mask's shape is its image when it has one with a sprite; a renderer that
                // alpha-tests may use it, one that does not clips to the rect.
                if (const auto* image = dynamic_cast<const Image*>(n.graphic); image && image->sprite) {
                    push.texture = image->sprite->texture;
                    push.uv = image->sprite->uv();
                    push.border = image->sprite->border;
                    // Only slicing carries over to the mask's shape; tiled and filled images mask
                    // as simple quads.
                    push.quadType =
                        image->type == ImageType::Sliced ? UIQuadType::Sliced : UIQuadType::Simple;
                }
                m_maskStack.push_back(i);
            }
            Graphic* g = n.graphic;
            // Skipping the graphic does not close a mask pushed just above; it stays on the stack
            // for the children.
            if (!g || !g->isActiveAndEnabled() || (n.mask && !n.mask->showMaskGraphic))
                continue;
            UIDrawContext ctx;
            ctx.rect = n.canvasRect;
            ctx.screenRect = n.screenRect;
            ctx.pixelScale = pixelScale;
            ctx.color = g->color * g->stateTint();
            ctx.color.a *= n.alpha;
            // Only this graphic is dropped. The children are nodes of their own and may still
            // show, for instance under a group that ignores its parents.
            if (ctx.color.a <= 0)
                continue;
            ctx.stencilRef = n.maskDepth;
            ctx.stencilCompare = g->StencilCompare(n.maskDepth, n.mask != nullptr);
            ctx.source = Ref<Component>(g);
            g->PopulateDrawList(m_drawList, ctx);
        }
        // A subtree that runs to the canvas's last node is never left inside the loop. Closing its
        // masks here keeps pushes and pops paired within the batch.
        while (!m_maskStack.empty()) {
            popMask(m_maskStack.back());
            m_maskStack.pop_back();
        }
        // AddCanvas may have been the last reallocation; reach the batch by index.
        UICanvasBatch& b = const_cast<UICanvasBatch&>(m_drawList.canvases()[batchIndex]);
        // With 40 commands in the list and firstCommand at 25, the batch holds 15. The cast is
        // needed because the list hands out its canvases as const.
        b.commandCount = m_drawList.commands().size() - b.firstCommand;
    }
    m_layoutValid = false;
}

// With the flag off, the draw list keeps its last content until BuildDrawList is called directly.
void UIModule::OnRender() {
    if (buildDrawListEachFrame)
        BuildDrawList();
}

// ---------------------------------------------------------------- hit testing

GameObject* UIModule::Raycast(const Vector2& p) {
    // From outside, anything may have changed since the last look.
    m_layoutValid = false;
    return HitTest(p);
}

// Returns the object of the topmost graphic under p, or null. p is in screen pixels, as it is
// tested against screenRect.
GameObject* UIModule::HitTest(const Vector2& p) {
    EnsureLayout();
    for (size_t ci = m_canvases.size(); ci-- > 0;) {
        const CanvasEntry& e = m_canvases[ci];
        // Counts down from endNode - 1 to firstNode inclusive; the test before the decrement keeps
        // the unsigned index from wrapping at 0.
        for (size_t i = e.endNode; i-- > e.firstNode;) {
            const Node& n = m_nodes[i];
            const Graphic* g = n.graphic;
            // Alpha is not looked at here, so a graphic faded to nothing can still take the hit
            // from what lies beneath it.
            if (!g || !g->raycastTarget || !n.blocksRaycasts || g->isDestroying() || !g->isActiveAndEnabled())
                continue;
            if (!g->IsRaycastLocationValid(p, n.screenRect))
                continue;
            bool inside = true;
            // The point has to pass each mask from the nearest to the outermost. A part that is
            // clipped away lets the hit fall through to the nodes below.
            for (int m = n.nearestMask; m >= 0 && inside; m = m_nodes[static_cast<size_t>(m)].parentMask) {
                const Node& mn = m_nodes[static_cast<size_t>(m)];
                inside = mn.mask->IsRaycastLocationValid(p, mn.screenRect);
            }
            if (inside)
                return n.object;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- events

void UIModule::Execute(GameObject* target, PointerEventKind kind, PointerEventData& data) {
    // Callers pass a target without checking it, so null simply means that nobody handles this
    // kind.
    if (!target || target->isDestroying())
        return;
    // Handlers may add or remove components, or deactivate things: hold handles, not pointers.
    std::vector<Ref<Component>> handlers;
    // The list is complete before the first handler runs: a component added by a handler does not
    // receive this event.
    for (const auto& c : target->components())
        if (Handles(c.get(), kind))
            handlers.emplace_back(c.get());
    const PointerEventData* previous = g_currentEvent;
    g_currentEvent = &data;
    // Checked again just before the call, since an earlier handler may have destroyed or disabled
    // this one.
    for (const Ref<Component>& h : handlers)
        if (Component* c = h.Get(); c && c->isActiveAndEnabled())
            Deliver(c, kind, data);
    // Restored rather than set to null: if a handler taps something from code, it sees its own
    // event again once the nested delivery is done.
    g_currentEvent = previous;
    // Whatever ran may have moved, shown or hidden things.
    m_layoutValid = false;
}

// The result points into m_pointers and is good only until a press or release changes that vector,
// so look it up again after running handlers.
UIModule::PointerState* UIModule::FindPointer(int id) {
    for (PointerState& p : m_pointers)
        if (p.id == id)
            return &p;
    return nullptr;
}

void UIModule::PressPointer(int id, PointerButton button, const Vector2& position) {
    // Passing true for canceled gives the old press its Up and, if it was dragging, its EndDrag,
    // but no Click.
    if (FindPointer(id))
        ReleasePointer(id, position, true); // a lost release: never leave a press hanging
    m_pointers.emplace_back();
    PointerState& p = m_pointers.back();
    p.id = id;
    PointerEventData& d = p.data;
    d.pointerId = id;
    d.button = button;
    d.position = d.pressPosition = position;
    d.delta = Vector2::zero;
    GameObject* hit = HitTest(position);
    d.pointerPressRaycast = hit;
    d.pointerCurrentRaycast = hit;
    // Each kind does its own climb, so the targets can differ: for a button inside a draggable
    // panel, the click goes to the button and the drag to the panel.
    GameObject* down = FindHandler(hit, PointerEventKind::Down);
    GameObject* click = FindHandler(hit, PointerEventKind::Click);
    // With no Down handler the click target is recorded as pressed, but no Down event is sent to
    // it, because Execute below gets the null down.
    d.pointerPress = down ? down : click;
    d.pointerDrag = FindHandler(hit, PointerEventKind::Drag);
    p.upTarget = FindHandler(hit, PointerEventKind::Up);
    p.clickTarget = click;
    p.eligibleForClick = true;
    d.clickCount = 0;
    d.dragging = false;
    // Handlers get a copy: one that presses again from code may move the pointer list.
    PointerEventData copy = d;
    Execute(down, PointerEventKind::Down, copy);
}

void UIModule::MovePointer(PointerState& p, const Vector2& position) {
    // Copied because p may dangle once a handler has run; from then on the pointer is found by id.
    const int id = p.id;
    PointerEventData& d = p.data;
    d.delta = position - d.position;
    d.position = position;
    // Measured from the press, not from the last move, so slow movement adds up. Squares are
    // compared to avoid a root: with a threshold of 10, an offset of (6, 8) gives 100 >= 100 and
    // starts the drag.
    if (!d.dragging && d.pointerDrag &&
        (position - d.pressPosition).sqrMagnitude() >= dragThreshold * dragThreshold) {
        d.dragging = true;
        GameObject* dragTarget = d.pointerDrag.Get();
        // The drag takes over: a press or click held by another object is let go.
        if (p.upTarget && p.upTarget.Get() != dragTarget) {
            GameObject* up = p.upTarget.Get();
            // Cleared before the handler runs, so that the later release does not send this object
            // a second Up.
            p.upTarget.Reset();
            PointerEventData copy = d;
            Execute(up, PointerEventKind::Up, copy);
        }
        PointerState* s = FindPointer(id);
        if (!s)
            return;
        // An object that takes both clicks and drags stays eligible, so dragging it and letting go
        // while still over it also sends a Click.
        if (s->clickTarget.Get() != dragTarget) {
            s->eligibleForClick = false;
            s->clickTarget.Reset();
        }
        PointerEventData copy = s->data;
        Execute(dragTarget, PointerEventKind::BeginDrag, copy);
    }
    // The move that starts a drag also delivers its first Drag, right after BeginDrag, unless a
    // handler has released the pointer meanwhile.
    PointerState* s = FindPointer(id);
    if (s && s->data.dragging && s->data.delta.sqrMagnitude() > 0) {
        PointerEventData copy = s->data;
        Execute(s->data.pointerDrag.Get(), PointerEventKind::Drag, copy);
    }
}

// Sends Up, then Click if it is due, then EndDrag if a drag was running. An unknown id is ignored.
void UIModule::ReleasePointer(int id, const Vector2& position, bool canceled) {
    PointerState* p = FindPointer(id);
    if (!p)
        return;
    // Catches up with the final movement first, which may itself start a drag. Its handlers can
    // release the pointer, hence the second lookup.
    if (!(p->data.position == position))
        MovePointer(*p, position);
    p = FindPointer(id);
    if (!p)
        return;
    // Take the state out first, so handlers that press again start clean.
    PointerState s = *p;
    // The subtraction turns p into an index for erase. Afterwards p no longer refers to this
    // pointer, so only the copy s may be used.
    m_pointers.erase(m_pointers.begin() + (p - m_pointers.data()));
    PointerEventData& d = s.data;
    d.delta = Vector2::zero;
    GameObject* hit = HitTest(position);
    d.pointerCurrentRaycast = hit;
    {
        PointerEventData copy = d;
        Execute(s.upTarget.Get(), PointerEventKind::Up, copy);
    }
    if (!canceled && s.eligibleForClick && s.clickTarget) {
        // Tested afresh because the Up handler may have moved or hidden things. Handlers are
        // compared, not hit objects: pressing a button's label and releasing on its icon is still
        // a click.
        GameObject* under = FindHandler(HitTest(position), PointerEventKind::Click);
        if (under && under == s.clickTarget.Get()) {
            PointerEventData copy = d;
            copy.clickCount = 1;
            Execute(under, PointerEventKind::Click, copy);
        }
    }
    // Sent for a cancelled pointer as well, so the drag target can finish what it began.
    if (d.dragging) {
        PointerEventData copy = d;
        Execute(d.pointerDrag.Get(), PointerEventKind::EndDrag, copy);
    }
}

void UIModule::ReadInput() {
    // Mouse buttons are pointers -1, -2, -3 at the shared mouse position.
    const PointerPosition mp = Input::mousePosition();
    const Vector2 mouse(mp.x, mp.y);
    for (int b = 0; b < 3; ++b) {
        const int id = -1 - b;
        // Down, move and up are checked in this order, so a button pressed and released within one
        // frame still yields a complete click.
        if (Input::GetMouseButtonDown(b))
            PressPointer(id, static_cast<PointerButton>(b), mouse);
        if (PointerState* p = FindPointer(id); p && !(p->data.position == mouse))
            MovePointer(*p, mouse);
        if (Input::GetMouseButtonUp(b))
            ReleasePointer(id, mouse, false);
    }
    for (int i = 0, n = Input::touchCount(); i < n; ++i) {
        const Touch t = Input::GetTouch(i);
        const Vector2 pos(t.position.x, t.position.y);
        switch (t.phase) {
        case TouchPhase::Began:
            PressPointer(t.fingerId, PointerButton::Left, pos);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            // Both phases take the same path; the position comparison filters out touches that
            // have not moved.
            if (PointerState* p = FindPointer(t.fingerId); p && !(p->data.position == pos))
                MovePointer(*p, pos);
            break;
        case TouchPhase::Ended:
            ReleasePointer(t.fingerId, pos, false);
            break;
        case TouchPhase::Canceled:
            ReleasePointer(t.fingerId, pos, true);
            break;
        }
    }
}

bool UIModule::OnBeginFrame(float) {
    // Cleared before input because objects may have changed since the last layout, and again
    // afterwards because the rest of the frame may change them.
    m_layoutValid = false;
    if (readInput)
        ReadInput();
    m_layoutValid = false;
    return true;
}

// ---------------------------------------------------------------- from code

void UIModule::Press(const Vector2& position, int pointerId) {
    // Simulated input runs the same code as real input. The flag is cleared first so that the hit
    // test sees what the caller has just changed.
    m_layoutValid = false;
    PressPointer(pointerId, PointerButton::Left, position);
    m_layoutValid = false;
}

void UIModule::Move(const Vector2& position, int pointerId) {
    m_layoutValid = false;
    // A pointer that is not pressed has no state, so moving it does nothing.
    if (PointerState* p = FindPointer(pointerId))
        MovePointer(*p, position);
    m_layoutValid = false;
}

void UIModule::Release(const Vector2& position, int pointerId) {
    m_layoutValid = false;
    ReleasePointer(pointerId, position, false);
    m_layoutValid = false;
}

// Release tests the position again, so no Click arrives if a Down handler hides or covers the
// target.
void UIModule::Click(const Vector2& position) {
    Press(position);
    Release(position);
}

// Taps the centre of the object through the ordinary event path. True means the tap landed on the
// object or something below it, not that a handler ran; the failures are logged with the reason.
bool UIModule::ClickObject(GameObject& object) {
    const std::string path = PathOf(&object);
    if (!object.activeInHierarchy()) {
        Debug::Log("UI: cannot click '" + path + "': it is inactive");
        return false;
    }
    const RectTransform* rt = object.GetComponent<RectTransform>();
    // Containers place what was shown since the frame's layout pass: tap where it is drawn.
    m_layoutValid = false;
    EnsureLayout();
    if (!rt || !rt->canvas()) {
        Debug::Log("UI: cannot click '" + path + "': it is not a UI object under a canvas");
        return false;
    }
    // Containers place their children when the UI is laid out: headless, nothing else has done
    // that since they changed, so the target's rectangle would still be where it was made.
    m_layoutValid = false;
    EnsureLayout();
    const Vector2 centre = rt->screenRect().center();
    GameObject* hit = Raycast(centre);
    // A hit on a descendant counts, since the event climbs from there to the object's handlers.
    if (!hit || !hit->transform()->IsChildOf(object.transform())) {
        char at[64];
        std::snprintf(at, sizeof at, " at (%.0f, %.0f)", centre.x, centre.y);
        // Built step by step: GCC's -O3 restrict check misfires on the one-expression form.
        std::string why = "UI: cannot click '";
        why += path;
        why += "': ";
        if (hit) {
            why += '\'';
            why += PathOf(hit);
            why += "' is on top";
        } else {
            why += "nothing is hit";
        }
        why += at;
        Debug::Log(why);
        return false;
    }
    Click(centre);
    return true;
}

GameObject* UIModule::FindObject(std::string_view path) {
    Engine* engine = Engine::Current();
    if (!engine || path.empty())
        return nullptr;
    const size_t slash = path.find('/');
    // "Canvas/Panel/OK" splits into the root name "Canvas" and the rest "Panel/OK". Without a
    // slash the whole path is the root name.
    const std::string_view rootName = path.substr(0, slash);
    for (Scene* scene : engine->loadedScenes())
        for (GameObject* root : scene->GetRootGameObjects()) {
            if (root->isDestroying() || root->name() != rootName)
                continue;
            if (slash == std::string_view::npos)
                return root;
            // If this root lacks the rest of the path, the search goes on, so a second root of the
            // same name can still match.
            if (Transform* t = root->transform()->Find(path.substr(slash + 1)))
                return t->gameObject();
        }
    return nullptr;
}

bool UIModule::ClickPath(std::string_view path) {
    GameObject* go = FindObject(path);
    if (!go) {
        Debug::Log("UI: cannot click '" + std::string(path) + "': no such object");
        return false;
    }
    return ClickObject(*go);
}
