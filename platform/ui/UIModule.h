#pragma once
// The UI's place in the frame. At the start of each frame (after the input module, so add it
// after InputModule) it lays out every active root canvas, reads the mouse and touches from
// Input, hit-tests the graphics and sends pointer events; after LateUpdate it lays out again and
// builds the draw list, which the renderer draws (so add it before the render module).
//
// Before either, it runs the canvases' layout groups and size fitters (LayoutRebuilder).
//
// Hit testing: canvases from the top (overlay canvases above camera canvases, then the higher
// sortingOrder), within a canvas the last-drawn graphic first. Only raycast targets count;
// objects under a CanvasGroup that does not block raycasts are skipped, and a point outside a
// mask hits nothing below it. The top graphic takes the pointer even when nothing on it handles
// events, as a blocker does.
//
// Events go to the nearest object, from the one hit upwards, with a handler of the kind:
// down and up to the handlers above the pressed object; click when the release is over the same
// click handler that was under the press; begin-drag once the pointer has moved dragThreshold
// pixels from its press, then drag on every move and end-drag at the release. A drag that starts
// on an object whose press or click went elsewhere sends that object its up and cancels the click.

#include "platform/core/EngineModule.h"
#include "platform/core/Ref.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/UIDrawList.h"

#include <functional>
#include <string_view>
#include <vector>

class Canvas;
class CanvasGroup;
class Component;
class GameObject;
class Graphic;
class Mask;
class RectTransform;

class UIModule final : public EngineModule {
public:
    UIModule();
    ~UIModule() override;

    bool OnBeginFrame(float unscaledDeltaTime) override;
    void OnRender() override;

    // The commands built in this frame's render step (or by the last BuildDrawList).
    const UIDrawList& drawList() const { return m_drawList; }
    void BuildDrawList();

    // --- Pointers from code: tests, automation. They act at once, outside the frame's input.
    // Positions are screen pixels from the bottom-left corner.
    void Press(const Vector2& screenPosition, int pointerId = PointerEventData::kSyntheticPointerId);
    void Move(const Vector2& screenPosition, int pointerId = PointerEventData::kSyntheticPointerId);
    void Release(const Vector2& screenPosition, int pointerId = PointerEventData::kSyntheticPointerId);
    void Click(const Vector2& screenPosition);
    // Taps the centre of the object's rect, as a finger would. Refuses (false, and a log line
    // naming what is in the way) when the object is inactive, has no rect, or something else is
    // on top at that point.
    bool ClickObject(GameObject& object);
    // "Canvas/Path/To/Button": a root object of a loaded scene, then child names below it.
    bool ClickPath(std::string_view path);
    static GameObject* FindObject(std::string_view path);
    // The object whose graphic is on top at the point, or null.
    GameObject* Raycast(const Vector2& screenPosition);

    // The event being delivered, for bound methods that want the pointer data; null otherwise.
    static const PointerEventData* currentPointerEvent();

    // Pixels a press must move before it becomes a drag.
    float dragThreshold = 10.0f;
    // Read the mouse and touches from Input each frame (off for tests that drive Press/Release).
    bool readInput = true;
    // Build the draw list in every render step. Runs that draw nothing (headless) turn it off;
    // BuildDrawList still works on request.
    bool buildDrawListEachFrame = true;
    // Orders camera canvases by their camera (lower first); set by whoever knows the camera type.
    void SetCameraOrder(std::function<float(const Component& camera)> order) {
        m_cameraOrder = std::move(order);
    }

private:
    struct Node {
        GameObject* object = nullptr;
        RectTransform* rect = nullptr;
        Graphic* graphic = nullptr;
        Mask* mask = nullptr; // active and enabled only
        Rect local;           // relative to the pivot
        Vector2 origin;       // pivot in canvas units
        Vector2 scale{1, 1};  // local units to canvas units
        Rect canvasRect;
        Rect screenRect;
        float alpha = 1;
        bool blocksRaycasts = true;
        int maskDepth = 0;     // active masks on this object and its ancestors
        int nearestMask = -1;  // node index of the nearest mask on this object or above
        int parentMask = -1;   // for mask nodes: the next mask above
        size_t subtreeEnd = 0; // one past the last descendant
    };
    struct CanvasEntry {
        Canvas* canvas = nullptr;
        size_t firstNode = 0;
        size_t endNode = 0;
        float scaleFactor = 1;
        int group = 0; // 0 camera canvases, 1 overlays
        float cameraOrder = 0;
        size_t enableOrder = 0;
    };
    struct PointerState {
        int id = 0;
        PointerEventData data;
        Ref<GameObject> upTarget;
        Ref<GameObject> clickTarget;
        bool eligibleForClick = false;
    };

    void Layout();
    void EnsureLayout();
    void AddNode(GameObject* object, int parentIndex, float scaleFactor);
    GameObject* HitTest(const Vector2& screenPosition); // on the current layout
    void ReadInput();
    PointerState* FindPointer(int id);
    void PressPointer(int id, PointerButton button, const Vector2& position);
    void MovePointer(PointerState& p, const Vector2& position);
    void ReleasePointer(int id, const Vector2& position, bool canceled);
    void Execute(GameObject* target, PointerEventKind kind, PointerEventData& data);

    UIDrawList m_drawList;
    LayoutRebuilder m_rebuilder;
    std::vector<Node> m_nodes;
    std::vector<CanvasEntry> m_canvases;
    std::vector<PointerState> m_pointers;
    std::vector<size_t> m_maskStack;
    std::function<float(const Component&)> m_cameraOrder;
    bool m_layoutValid = false;
};
