#pragma once
// What a pointer event tells its handler. Positions are screen pixels from the bottom-left corner.

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector2.h"

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

struct PointerEventData {
    // Mouse buttons are -1 (left), -2 (right), -3 (middle); touches use their finger id;
    // the UI module's synthetic presses use kSyntheticPointerId.
    int pointerId = -1;
    PointerButton button = PointerButton::Left;
    Vector2 position;
    // Movement since the pointer's previous event.
    Vector2 delta;
    Vector2 pressPosition;
    bool dragging = false;
    int clickCount = 0;
    // The object the pointer hit at the press, the one that took the press, and the one that
    // takes the drag.
    Ref<GameObject> pointerPressRaycast;
    Ref<GameObject> pointerPress;
    Ref<GameObject> pointerDrag;
    // The object under the pointer now.
    Ref<GameObject> pointerCurrentRaycast;
    // Set by a handler that does not want the event to reach the other components of its object.
    bool used = false;

    static constexpr int kSyntheticPointerId = -100;
};

enum class PointerEventKind { Down = 0, Up = 1, Click = 2, BeginDrag = 3, Drag = 4, EndDrag = 5 };
