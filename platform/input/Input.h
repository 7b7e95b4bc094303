#pragma once

#include "platform/input/Acceleration.h"
#include "platform/input/KeyCode.h"
#include "platform/input/PointerPosition.h"
#include "platform/input/Touch.h"

#include <string>
#include <string_view>
#include <vector>

// The input state game code reads, fed by a backend (SDL on desktop, a script in headless runs).
//
// Frames: the backend posts events (PressKey, MoveTouch, ...) between frames, then the engine calls
// BeginFrame once. Everything game code reads changes only in BeginFrame, so a frame sees one
// consistent snapshot whatever the order of events within it.
//
// A key pressed and released between two BeginFrame calls still counts as a whole press: its release
// waits for the frame after, so the next frame reads it held and down (a quick Ctrl still makes
// Ctrl+Z, a tap still nudges an axis for a frame) and the one after reads it up. Repeated presses of
// a held key (OS key repeat) and releases of a key that is not held are ignored.
//
// Main thread only.
class Input {
public:
    Input() = delete;

    // --- Reading, for game code ---

    // Held at the end of this frame's events.
    static bool GetKey(KeyCode key);
    // Went down (up) among this frame's events; true for exactly one frame.
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // Any key, mouse button or gamepad button.
    static bool anyKey();
    static bool anyKeyDown();

    // "Horizontal" (LeftArrow/A negative, RightArrow/D positive) and "Vertical" (DownArrow/S negative,
    // UpArrow/W positive), smoothed into [-1, 1]; an analog source outside the dead zone overrides the
    // keys. Names are case-sensitive; an unknown name reads as 0.
    static float GetAxis(std::string_view axisName);
    // -1, 0 or +1 from the keys (0 with both directions held), or the analog value unsmoothed.
    static float GetAxisRaw(std::string_view axisName);

    // Buttons 0 (left), 1 (right) and 2 (middle); the same state as KeyCode::Mouse0..Mouse2.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static PointerPosition mousePosition();
    // Wheel notches turned among this frame's events (+y away from the user).
    static float mouseScrollDelta();
    // The window lost the keyboard focus among this frame's events (true for one frame).
    static bool focusLost();
    // Files dropped onto the window among this frame's events, as the desktop named them (for one
    // frame). What a file holds is for the reader to check.
    static const std::vector<std::string>& droppedFiles();

    // Fingers in the order they went down. A finger that lifted stays listed for one frame as Ended
    // (or Canceled). GetTouch with an index outside [0, touchCount) returns a default Touch.
    static int touchCount();
    static Touch GetTouch(int index);

    // Text typed among this frame's events, UTF-8, with the keyboard layout, Shift, dead and compose
    // keys and the input method already applied ("" when none). Fields read this, not letter keys.
    static const std::string& inputString();
    // What an input method is still composing (shown at a field's caret, not yet typed).
    static const std::string& compositionString();
    // Backspace presses among this frame's events, the keyboard's own repeat included: a text
    // field erases this many characters.
    static int backspaceCount();
    // A field that edits asks for text while it does; the backend delivers text (and opens the
    // input method) only then. Off by default.
    static bool textInputActive();
    static void SetTextInputActive(bool active);

    // (0, 0, 0) and unavailable until the backend first reports the sensor.
    static Acceleration acceleration();
    static bool accelerationAvailable();

    // --- Feeding, for backends, scripts and the engine loop ---

    // Once per frame, after the backend has posted the frame's events: publishes them and advances the
    // axis smoothing by the real (unscaled) frame time. A negative or NaN delta counts as 0.
    static void BeginFrame(float unscaledDeltaTime);

    static void PressKey(KeyCode key);
    static void ReleaseKey(KeyCode key);
    // The keyboard repeating a held key: only text editing counts it (Backspace).
    static void RepeatKey(KeyCode key);
    // Text committed by the keyboard or an input method (UTF-8, kept as given; a frame keeps at most
    // 4 KB of it) and the composition in progress, which replaces the last one.
    static void TypeText(std::string_view utf8);
    static void SetComposition(std::string_view utf8);
    // Lets go of every key and button, cancels every touch and centres the analog axes, as when the
    // window loses focus. Game code sees the releases as GetKeyUp in the next frame.
    static void ReleaseAll();

    static void SetMousePosition(float x, float y);
    // The window lost focus: everything is let go (ReleaseAll) and focusLost reads true next frame.
    static void LoseFocus();
    static void PressMouseButton(int button);
    static void ReleaseMouseButton(int button);
    static void ScrollMouse(float notches);
    // A file dropped onto the window (a path); at most a few hundred a frame are kept.
    static void DropFile(std::string path);

    // A finger that lifts in the frame it went down is reported as Began, then as Ended in the next
    // frame, so no tap is lost. Beginning a finger id that is already down moves it; moving or ending
    // an id that is not down is ignored.
    static void BeginTouch(int fingerId, float x, float y);
    static void MoveTouch(int fingerId, float x, float y);
    static void EndTouch(int fingerId);
    static void CancelTouch(int fingerId);

    static void SetAcceleration(float x, float y, float z);

    // Gamepad stick for a named axis, in [-1, 1] (clamped); unknown names are ignored.
    static void SetAnalogAxis(std::string_view axisName, float value);

    // Everything back to the start-up state, with no Up events: for tests and new engine sessions.
    static void Reset();
};
