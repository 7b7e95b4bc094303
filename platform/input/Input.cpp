/*
 * Buffers input events between frames and publishes them as one snapshot per frame. Posting calls
 * write the live and pending fields of a single shared InputState, and BeginFrame carries those
 * over into the fields the getters read. Levels such as the mouse position and the composition
 * stay from frame to frame, while sums and lists such as scroll, backspaces and drops start empty
 * again. Whether text input is wanted skips this buffering and changes at once. Nothing is locked,
 * so posting, BeginFrame and reading must share one thread.
 */
#include "platform/input/Input.h"

#include "platform/input/InputAxis.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using KeyBits = std::bitset<kKeyCodeCount>;

constexpr int kMouseButtonCount = 3;
// More than anyone types in a frame; a paste through an input method past it is cut off.
constexpr std::size_t kMaxTextPerFrame = 4096;
// Enough for any phone screen; the lists only grow past this, never shrink.
constexpr std::size_t kReservedTouches = 16;

// One finger, kept until the BeginFrame after its end was reported. Holding latest apart from
// reported lets several moves within a frame collapse into one delta: x posted as 10, 14 and 19
// after a report at 8 gives a single delta of 11.
struct TrackedTouch {
    int fingerId = -1;
    // Last position the backend posted.
    PointerPosition latest;
    // What the current frame reports.
    PointerPosition reported;
    // Also decides removal: PublishTouches drops the entry once this reads Ended or Canceled, so
    // it may change only when that phase has been published.
    TouchPhase reportedPhase = TouchPhase::Began;
    bool reportedOnce = false;
    // Lifted or canceled; reported as endPhase at the next BeginFrame, then dropped.
    bool ending = false;
    TouchPhase endPhase = TouchPhase::Ended;
};

InputAxisDefinition KeyboardAxis(const char* name, KeyCode negative, KeyCode positive, KeyCode altNegative,
                                 KeyCode altPositive) {
    InputAxisDefinition definition;
    definition.name = name;
    definition.negativeButton = negative;
    definition.positiveButton = positive;
    definition.altNegativeButton = altNegative;
    definition.altPositiveButton = altPositive;
    return definition;
}

// Holds both sides of the snapshot: the pending fields, live and releaseNextFrame belong to the
// events, their counterparts to the current frame. A new kind of event needs a field on each side
// and a step in BeginFrame, or game code would see it change mid-frame.
struct InputState {
    InputState() {
        trackedTouches.reserve(kReservedTouches);
        touches.reserve(kReservedTouches);
    }

    // Physical state as the events leave it, and what happened since the last frame.
    KeyBits live;
    // Edges are stored apart from live because a held key can be released and pressed again within
    // one frame: live ends as it began, yet both edges must be reported.
    KeyBits pendingDown;
    KeyBits pendingUp;
    // Released before the frame that saw them pressed: the release waits one frame, so a tap
    // shorter than a frame still reads as held for that frame (a quick Ctrl of Ctrl+Z).
    KeyBits releaseNextFrame;
    // What this frame reports.
    KeyBits held;
    KeyBits down;
    KeyBits up;

    std::array<InputAxis, 2> axes{
        InputAxis(
            KeyboardAxis("Horizontal", KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::A, KeyCode::D)),
        InputAxis(KeyboardAxis("Vertical", KeyCode::DownArrow, KeyCode::UpArrow, KeyCode::S, KeyCode::W)),
    };

    PointerPosition pendingMouse;
    float pendingScroll = 0;
    float scroll = 0;
    PointerPosition mouse;
    bool pendingFocusLost = false;
    bool focusLost = false;
    std::vector<std::string> pendingDrops;
    std::vector<std::string> drops;

    Acceleration pendingAcceleration;
    Acceleration acceleration;
    bool pendingAccelerationAvailable = false;
    bool accelerationAvailable = false;

    std::vector<TrackedTouch> trackedTouches;
    std::vector<Touch> touches;

    std::string pendingText;
    std::string text;
    std::string pendingComposition;
    std::string composition;
    int pendingBackspaces = 0;
    int backspaces = 0;
    bool textInputActive = false;
};

InputState& State() {
    static InputState state;
    return state;
}

// KeyCode::None and values outside the enum are never held.
bool IsTrackedKey(KeyCode key) {
    const auto index = static_cast<std::size_t>(key);
    return key != KeyCode::None && index < kKeyCodeCount;
}

bool Test(const KeyBits& bits, KeyCode key) {
    return IsTrackedKey(key) && bits.test(static_cast<std::size_t>(key));
}

// Callers check IsMouseButton first: button 3 would land on JoystickButton0, the code that follows
// Mouse2.
KeyCode MouseButtonKey(int button) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}

bool IsMouseButton(int button) {
    return button >= 0 && button < kMouseButtonCount;
}

InputAxis* FindAxis(std::string_view name) {
    for (InputAxis& axis : State().axes) {
        if (axis.Name() == name) {
            return &axis;
        }
    }
    return nullptr;
}

// Skips fingers that are ending, so an id reused before its old touch is dropped starts a second
// entry and the old one still reports its end.
TrackedTouch* FindActiveTouch(int fingerId) {
    for (TrackedTouch& touch : State().trackedTouches) {
        if (touch.fingerId == fingerId && !touch.ending) {
            return &touch;
        }
    }
    return nullptr;
}

// Marks the entry and leaves removal to PublishTouches, so game code gets a frame with the final
// phase. The first ending wins, since a second call no longer finds the touch.
void EndActiveTouch(int fingerId, TouchPhase phase) {
    if (TrackedTouch* touch = FindActiveTouch(fingerId)) {
        touch->ending = true;
        touch->endPhase = phase;
    }
}

PointerPosition Difference(PointerPosition a, PointerPosition b) {
    return {a.x - b.x, a.y - b.y};
}

// Trace of a tap between two frames: the press sets live and pendingDown, the release sets only
// releaseNextFrame. This call publishes held and down, then clears live and sets pendingUp; the
// next call publishes up with held clear. The copy into held must therefore come before the
// delayed release is applied to live.
void PublishKeys(InputState& state) {
    state.held = state.live;
    state.down = state.pendingDown;
    state.up = state.pendingUp;
    state.pendingDown.reset();
    state.pendingUp.reset();
    // Taps this frame reported as held are let go for the next one.
    state.live &= ~state.releaseNextFrame;
    // Has to follow the reset of pendingUp above, or the delayed release would be wiped before a
    // frame reported it.
    state.pendingUp |= state.releaseNextFrame;
    state.releaseNextFrame.reset();
}

// Works from held, which PublishKeys must have refreshed already. By then live has dropped the
// short taps, and an axis reading it would miss them.
void AdvanceAxes(InputState& state, float deltaTime) {
    for (InputAxis& axis : state.axes) {
        const InputAxisDefinition& definition = axis.Definition();
        const bool negative =
            Test(state.held, definition.negativeButton) || Test(state.held, definition.altNegativeButton);
        const bool positive =
            Test(state.held, definition.positiveButton) || Test(state.held, definition.altPositiveButton);
        axis.Update(negative, positive, deltaTime);
    }
}

// Rebuilds the public list from the tracked fingers, in the order they went down. A finger that
// goes down and lifts between two frames is published as Began, then with its end phase, and is
// erased at the start of the third call.
void PublishTouches(InputState& state) {
    // Fingers reported as lifted last frame have had their frame.
    std::erase_if(state.trackedTouches, [](const TrackedTouch& touch) {
        return touch.reportedPhase == TouchPhase::Ended || touch.reportedPhase == TouchPhase::Canceled;
    });

    state.touches.clear();
    for (TrackedTouch& tracked : state.trackedTouches) {
        Touch touch;
        touch.fingerId = tracked.fingerId;
        touch.position = tracked.latest;
        if (!tracked.reportedOnce) {
            touch.phase = TouchPhase::Began;
        } else {
            touch.deltaPosition = Difference(tracked.latest, tracked.reported);
            // Tested before movement, otherwise a finger that moved and lifted in the same frame
            // would read Moved and its end would come a frame late.
            if (tracked.ending) {
                touch.phase = tracked.endPhase;
            } else if (tracked.latest != tracked.reported) {
                touch.phase = TouchPhase::Moved;
            } else {
                touch.phase = TouchPhase::Stationary;
            }
        }
        tracked.reportedOnce = true;
        tracked.reported = touch.position;
        tracked.reportedPhase = touch.phase;
        state.touches.push_back(touch);
    }
}

} // namespace

bool Input::GetKey(KeyCode key) {
    return Test(State().held, key);
}

bool Input::GetKeyDown(KeyCode key) {
    return Test(State().down, key);
}

bool Input::GetKeyUp(KeyCode key) {
    return Test(State().up, key);
}

bool Input::anyKey() {
    return State().held.any();
}

bool Input::anyKeyDown() {
    return State().down.any();
}

float Input::GetAxis(std::string_view axisName) {
    const InputAxis* axis = FindAxis(axisName);
    return axis != nullptr ? axis->Value() : 0.0f;
}

float Input::GetAxisRaw(std::string_view axisName) {
    const InputAxis* axis = FindAxis(axisName);
    return axis != nullptr ? axis->RawValue() : 0.0f;
}

bool Input::GetMouseButton(int button) {
    return IsMouseButton(button) && GetKey(MouseButtonKey(button));
}

bool Input::GetMouseButtonDown(int button) {
    return IsMouseButton(button) && GetKeyDown(MouseButtonKey(button));
}

bool Input::GetMouseButtonUp(int button) {
    return IsMouseButton(button) && GetKeyUp(MouseButtonKey(button));
}

PointerPosition Input::mousePosition() {
    return State().mouse;
}

int Input::touchCount() {
    return static_cast<int>(State().touches.size());
}

Touch Input::GetTouch(int index) {
    const std::vector<Touch>& touches = State().touches;
    if (index < 0 || static_cast<std::size_t>(index) >= touches.size()) {
        return Touch{};
    }
    return touches[static_cast<std::size_t>(index)];
}

Acceleration Input::acceleration() {
    return State().acceleration;
}

bool Input::accelerationAvailable() {
    return State().accelerationAvailable;
}

void Input::BeginFrame(float unscaledDeltaTime) {
    InputState& state = State();
    // Written as a positive test because comparisons with NaN are false, which sends NaN to 0
    // along with negative times.
    const float deltaTime = unscaledDeltaTime > 0.0f ? unscaledDeltaTime : 0.0f;
    PublishKeys(state);
    AdvanceAxes(state, deltaTime);
    state.mouse = state.pendingMouse;
    state.scroll = state.pendingScroll;
    state.pendingScroll = 0;
    state.focusLost = state.pendingFocusLost;
    state.pendingFocusLost = false;
    // Clearing before the swap hands an empty list to the event side, so last frame's paths are
    // not delivered twice.
    state.drops.clear();
    state.drops.swap(state.pendingDrops);
    state.acceleration = state.pendingAcceleration;
    state.accelerationAvailable = state.pendingAccelerationAvailable;
    PublishTouches(state);
    // Swapped, not copied: the buffers keep their capacity and a frame allocates nothing.
    state.text.swap(state.pendingText);
    state.pendingText.clear();
    // Copied and left in place, because a composition lasts over frames until typed text, a new
    // composition or the end of text input changes it.
    state.composition = state.pendingComposition;
    state.backspaces = state.pendingBackspaces;
    state.pendingBackspaces = 0;
}

void Input::PressKey(KeyCode key) {
    if (!IsTrackedKey(key)) {
        return;
    }
    InputState& state = State();
    const auto index = static_cast<std::size_t>(key);
    if (state.releaseNextFrame.test(index)) {
        state.releaseNextFrame.reset(index); // down again before its tap was reported: still held
        return;
    }
    if (!state.live.test(index)) {
        state.live.set(index);
        state.pendingDown.set(index);
        if (key == KeyCode::Backspace)
            ++state.pendingBackspaces;
    }
}

void Input::RepeatKey(KeyCode key) {
    InputState& state = State();
    // Requires the key to be live, so repeats that arrive after ReleaseAll erase nothing.
    if (key == KeyCode::Backspace && Test(state.live, key))
        ++state.pendingBackspaces;
}

void Input::TypeText(std::string_view utf8) {
    std::string& pending = State().pendingText;
    // The inner min keeps the unsigned subtraction from wrapping. The limit counts bytes over all
    // calls of a frame: with 4090 pending, a text of 10 bytes adds 6.
    const std::size_t room = kMaxTextPerFrame - std::min(pending.size(), kMaxTextPerFrame);
    pending.append(utf8.substr(0, std::min(room, utf8.size())));
    // Typed text ends the composition it came from.
    State().pendingComposition.clear();
}

void Input::SetComposition(std::string_view utf8) {
    State().pendingComposition.assign(utf8.substr(0, std::min(utf8.size(), kMaxTextPerFrame)));
}

const std::string& Input::inputString() {
    return State().text;
}

const std::string& Input::compositionString() {
    return State().composition;
}

int Input::backspaceCount() {
    return State().backspaces;
}

bool Input::textInputActive() {
    return State().textInputActive;
}

void Input::SetTextInputActive(bool active) {
    InputState& state = State();
    state.textInputActive = active;
    if (!active)
        state.pendingComposition.clear();
}

void Input::ReleaseKey(KeyCode key) {
    if (!IsTrackedKey(key)) {
        return;
    }
    InputState& state = State();
    const auto index = static_cast<std::size_t>(key);
    // After ReleaseAll the real key-up may still arrive; it stops here, so the game gets no second
    // up edge.
    if (!state.live.test(index))
        return;
    // A down edge not yet published means the key went down since the last BeginFrame, so the
    // release is put off and PublishKeys completes it.
    if (state.pendingDown.test(index)) {
        state.releaseNextFrame.set(index);
        return;
    }
    state.live.reset(index);
    state.pendingUp.set(index);
}

// Skips the one-frame delay of ReleaseKey: a key pressed since the last BeginFrame then reads down
// and up together in the next frame, without being held.
void Input::ReleaseAll() {
    InputState& state = State();
    state.pendingUp |= state.live;
    state.live.reset();
    state.releaseNextFrame.reset();
    for (InputAxis& axis : state.axes) {
        axis.SetAnalog(0.0f);
    }
    for (TrackedTouch& touch : state.trackedTouches) {
        if (!touch.ending) {
            touch.ending = true;
            touch.endPhase = TouchPhase::Canceled;
        }
    }
}

void Input::SetMousePosition(float x, float y) {
    State().pendingMouse = {x, y};
}

void Input::ScrollMouse(float notches) {
    State().pendingScroll += notches;
}

float Input::mouseScrollDelta() {
    return State().scroll;
}

void Input::PressMouseButton(int button) {
    if (IsMouseButton(button)) {
        PressKey(MouseButtonKey(button));
    }
}

void Input::ReleaseMouseButton(int button) {
    if (IsMouseButton(button)) {
        ReleaseKey(MouseButtonKey(button));
    }
}

void Input::BeginTouch(int fingerId, float x, float y) {
    if (TrackedTouch* touch = FindActiveTouch(fingerId)) {
        touch->latest = {x, y};
        return;
    }
    TrackedTouch touch;
    touch.fingerId = fingerId;
    touch.latest = {x, y};
    State().trackedTouches.push_back(touch);
}

void Input::MoveTouch(int fingerId, float x, float y) {
    if (TrackedTouch* touch = FindActiveTouch(fingerId)) {
        touch->latest = {x, y};
    }
}

void Input::EndTouch(int fingerId) {
    EndActiveTouch(fingerId, TouchPhase::Ended);
}

void Input::CancelTouch(int fingerId) {
    EndActiveTouch(fingerId, TouchPhase::Canceled);
}

void Input::SetAcceleration(float x, float y, float z) {
    InputState& state = State();
    state.pendingAcceleration = {x, y, z};
    state.pendingAccelerationAvailable = true;
}

void Input::SetAnalogAxis(std::string_view axisName, float value) {
    if (InputAxis* axis = FindAxis(axisName)) {
        axis->SetAnalog(value);
    }
}

const std::vector<std::string>& Input::droppedFiles() {
    return State().drops;
}

void Input::DropFile(std::string path) {
    // A desktop drops what the user picked; a flood of events must not grow without bound.
    constexpr std::size_t kMaxDropsPerFrame = 256;
    if (State().pendingDrops.size() < kMaxDropsPerFrame)
        State().pendingDrops.push_back(std::move(path));
}

bool Input::focusLost() {
    return State().focusLost;
}

void Input::LoseFocus() {
    ReleaseAll();
    State().pendingFocusLost = true;
}

// Discards pending events and the text input request too. The fresh InputState reserves its touch
// lists again in its constructor.
void Input::Reset() {
    State() = InputState{};
}
