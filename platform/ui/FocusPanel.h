#pragma once
// Keyboard and gamepad habits for one panel: Escape (gamepad Start or B) takes the panel's way
// back, arrows (D-pad, stick) move a visible focus mark between its buttons, Enter (gamepad A)
// presses the focused one. Of all active panels only the one on top (highest order, then the
// one shown last) listens, so a key acts once. A panel that does not navigate (one whose arrows
// drive something else) only takes Escape, and may take its way back when the window loses focus.
// It knows only buttons and method bindings: which panels there are is the content's business.

#include "platform/core/Component.h"
#include "platform/core/MethodBinding.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"

#include <vector>

class Button;
class GameObject;
class Reflector;

class FocusPanel : public Component {
public:
    int order = 0;
    bool navigates = true;
    std::vector<MethodBinding> back;
    bool backOnFocusLost = false;
    Ref<Button> defaultButton;
    // When bound, Left and Right call these instead of moving the focus (a carousel).
    std::vector<MethodBinding> left;
    std::vector<MethodBinding> right;
    Color markColor{1.0f, 0.82f, 0.2f, 1.0f};

    Ref<Button> focused;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The active panel that takes the keys; null when none.
    static FocusPanel* Top();
    // An overlay above every panel (a text being typed, a full-screen card, a list screen)
    // takes the keys while it is up; no panel acts on them meanwhile.
    static void SetKeyboardTakenBy(const void* owner, bool taken);
    static bool keyboardTaken();
    // Whether an overlay other than `owner` took the keys after it did (or at all, when `owner`
    // holds none): an overlay with keys of its own stands back while another is over it.
    static bool keyboardTakenOver(const void* owner);
    // Buttons the focus can rest on: active, interactable, not inside a nested panel.
    std::vector<Button*> Buttons() const;
    // Moves the focus to the nearest button in a direction (screen axes, y up).
    void MoveFocus(Vector2 direction);
    void PressFocused();
    void Back();
    bool markShown() const;
    // The button the focus is on: the chosen one while it can take focus, else the default
    // button, else the first.
    Button* Focus() const;

    static void Reflect(Reflector& r);

private:
    void HandleInput();
    void PlaceMark(Button* on);

    Ref<GameObject> m_mark;
    bool m_markWanted = false; // a key was used on this panel: the mark follows the focus
    int m_stickX = 0;
    int m_stickY = 0;
    uint64_t m_enableSerial = 0;
};
