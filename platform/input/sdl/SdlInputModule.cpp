/*
 * Drains SDL's event queue once per frame and turns the events it knows into posts on Input.
 * OnBeginFrame first brings SDL's text input in line with what Input asks for, then polls; an
 * event passes an optional filter, HandleEvent and an optional listener, in that order. Helpers
 * translate keys, buttons and coordinates, while the module remembers the controllers and which
 * finger owns which slot. Posts reach game code at the next Input::BeginFrame, so polling must
 * come before it for events to count in the same frame.
 */
#include "platform/input/sdl/SdlInputModule.h"

#include "platform/core/Debug.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>

namespace {
struct KeyPair {
    SDL_Keycode sdl;
    KeyCode key;
};

// clang-format off
constexpr KeyPair kKeys[] = {
    {SDLK_SPACE, KeyCode::Space}, {SDLK_RETURN, KeyCode::Return}, {SDLK_KP_ENTER, KeyCode::Return},
    {SDLK_ESCAPE, KeyCode::Escape}, {SDLK_BACKSPACE, KeyCode::Backspace}, {SDLK_TAB, KeyCode::Tab},
    {SDLK_DELETE, KeyCode::Delete}, {SDLK_INSERT, KeyCode::Insert}, {SDLK_HOME, KeyCode::Home},
    {SDLK_END, KeyCode::End}, {SDLK_PAGEUP, KeyCode::PageUp}, {SDLK_PAGEDOWN, KeyCode::PageDown},
    {SDLK_PAUSE, KeyCode::Pause}, {SDLK_LEFT, KeyCode::LeftArrow}, {SDLK_RIGHT, KeyCode::RightArrow},
    {SDLK_UP, KeyCode::UpArrow}, {SDLK_DOWN, KeyCode::DownArrow}, {SDLK_LSHIFT, KeyCode::LeftShift},
    {SDLK_RSHIFT, KeyCode::RightShift}, {SDLK_LCTRL, KeyCode::LeftControl}, {SDLK_RCTRL, KeyCode::RightControl},
    {SDLK_LALT, KeyCode::LeftAlt}, {SDLK_RALT, KeyCode::RightAlt},
    {SDLK_F1, KeyCode::F1}, {SDLK_F2, KeyCode::F2}, {SDLK_F3, KeyCode::F3}, {SDLK_F4, KeyCode::F4},
    {SDLK_F5, KeyCode::F5}, {SDLK_F6, KeyCode::F6}, {SDLK_F7, KeyCode::F7}, {SDLK_F8, KeyCode::F8},
    {SDLK_F9, KeyCode::F9}, {SDLK_F10, KeyCode::F10}, {SDLK_F11, KeyCode::F11}, {SDLK_F12, KeyCode::F12},
};
// clang-format on

float StickValue(Sint16 v) {
    // Sint16 reaches -32768, which divided by 32767 falls slightly below -1, so the clamp matters
    // on the negative side.
    return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f);
}

// SDL reports window points with y down; the game counts pixels from the bottom left.
void WindowToPixels(Uint32 windowId, int x, int y, float& px, float& py) {
    // The scale matters where a window has more pixels than points. With a 1280x720 window, a
    // 2560x1440 drawable and a Screen height of 1440, point (100, 50) becomes pixel (200, 1339).
    // It stays 1 when the window is not found or a size reads as zero, which also avoids dividing
    // by zero.
    float sx = 1, sy = 1;
    if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        SDL_GL_GetDrawableSize(w, &dw, &dh);
        if (ww > 0 && wh > 0 && dw > 0 && dh > 0) {
            sx = static_cast<float>(dw) / ww;
            sy = static_cast<float>(dh) / wh;
        }
    }
    px = x * sx;
    py = static_cast<float>(Screen::height()) - 1.0f - y * sy;
}

// Gives the numbers Input uses, which differ from SDL's, where the middle button is 2 and the
// right one 3. Other buttons give -1, and HandleEvent drops them.
int MouseButton(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

// Controller buttons the game reads as keys; every button also counts as its joystick button.
KeyCode PadKey(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return KeyCode::X; // the brake
    case SDL_CONTROLLER_BUTTON_START:
        return KeyCode::Escape;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return KeyCode::UpArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return KeyCode::DownArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return KeyCode::LeftArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return KeyCode::RightArrow;
    default:
        return KeyCode::None;
    }
}

// Relies on the ten joystick codes being contiguous in KeyCode. SDL numbers D-pad up as 11, so
// that button has no joystick code and arrives as UpArrow alone.
KeyCode JoystickKey(Uint8 button) {
    return button < 10 ? static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + button)
                       : KeyCode::None;
}
} // namespace

// Takes SDL key codes, which follow the keyboard layout and not physical positions. Letters and
// digits are contiguous on both sides, so an offset is enough: SDLK_c is SDLK_a + 2 and gives A +
// 2, which is C. Other keys are looked up in kKeys, and one found nowhere gives None, which
// HandleEvent ignores.
KeyCode SdlInputModule::MapKey(int32_t sdl) {
    if (sdl >= SDLK_a && sdl <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sdl - SDLK_a));
    if (sdl >= SDLK_0 && sdl <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (sdl - SDLK_0));
    for (const KeyPair& k : kKeys)
        if (k.sdl == sdl)
            return k.key;
    return KeyCode::None;
}

SdlInputModule::SdlInputModule() {
    // SIGINT and SIGTERM belong to the game's own quit path (Application::InstallQuitSignals).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A subsystem is recorded only once it has started, so the destructor shuts down just what was
    // opened here and OnBeginFrame knows whether it may touch text input.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0)
        m_subsystems |= SDL_INIT_EVENTS;
    // Controllers and sensors are extras: a machine without them still plays with the keyboard.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        m_subsystems |= SDL_INIT_GAMECONTROLLER;
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
        m_subsystems |= SDL_INIT_SENSOR;
        for (int i = 0; i < SDL_NumSensors(); ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
                if (SDL_Sensor* s = SDL_SensorOpen(i)) {
                    m_accelerometer = s;
                    m_accelerometerId = SDL_SensorGetInstanceID(s);
                    Debug::LogDeveloper(std::string("input: accelerometer ") +
                                        (SDL_SensorGetName(s) ? SDL_SensorGetName(s) : ""));
                    break;
                }
            }
    }
    // Controllers already plugged in arrive as CONTROLLERDEVICEADDED events on the first poll.
}

// Handles are closed while their subsystems still run. A pad created by an axis event may have no
// handle, hence the null check.
SdlInputModule::~SdlInputModule() {
    for (Pad& p : m_pads)
        if (p.controller)
            SDL_GameControllerClose(static_cast<SDL_GameController*>(p.controller));
    m_pads.clear();
    if (m_accelerometer)
        SDL_SensorClose(static_cast<SDL_Sensor*>(m_accelerometer));
    if (m_subsystems)
        SDL_QuitSubSystem(m_subsystems);
}

bool SdlInputModule::OnBeginFrame(float) {
    // Text events (and the input method's window) only while a field edits, so letters pressed in
    // a race never turn into text or open a composition.
    if (m_subsystems & SDL_INIT_EVENTS) {
        const bool wanted = Input::textInputActive();
        if (wanted != (SDL_IsTextInputActive() == SDL_TRUE)) {
            if (wanted)
                SDL_StartTextInput();
            else
                SDL_StopTextInput();
        }
    }
    // A quit or close turns this false, yet the loop goes on, so the queue is emptied and the
    // remaining drop names are freed.
    bool keepRunning = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // A filter that returns true keeps the event from HandleEvent, and so from Input, even a
        // quit; the listener still sees it.
        if (!(m_filter && m_filter(e)) && !HandleEvent(e))
            keepRunning = false;
        if (m_listener)
            m_listener(e);
        // Freed last, so the listener can still read the name; Input::DropFile has its own string
        // by then. Dropped text is freed too, though HandleEvent does nothing with it.
        if (e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT)
            SDL_free(e.drop.file); // SDL hands the name over to whoever reads the event
    }
    return keepRunning;
}

void SdlInputModule::OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex))
        return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c)
        return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    for (Pad& p : m_pads)
        if (p.instance == id) {
            // SDL counts opens of the same controller, so a duplicate is closed once to give back
            // the extra reference. A pad without a handle was created by an axis event and takes
            // this one.
            if (p.controller)
                SDL_GameControllerClose(c);
            else
                p.controller = c;
            return;
        }
    Pad pad;
    pad.instance = id;
    pad.controller = c;
    m_pads.push_back(pad);
    const char* name = SDL_GameControllerName(c);
    Debug::LogDeveloper(std::string("input: controller ") + (name ? name : "?"));
}

void SdlInputModule::CloseController(int32_t instance) {
    for (auto it = m_pads.begin(); it != m_pads.end(); ++it)
        if (it->instance == instance) {
            if (it->controller)
                SDL_GameControllerClose(static_cast<SDL_GameController*>(it->controller));
            // A removed controller sends no further motion, so the axes are posted once more from
            // a fresh Pad to replace its last stick position.
            Pad centred;
            UpdatePadAxes(centred);
            m_pads.erase(it);
            return;
        }
}

// Posts from the whole pad state, since Vertical mixes three inputs and an event brings only one.
// Stick half up, leftY -0.5, with the right trigger at 0.8 sums to 1.3 and clamps to 1; both
// triggers fully pressed cancel out. With several pads, the last one to post wins.
void SdlInputModule::UpdatePadAxes(const Pad& pad) {
    Input::SetAnalogAxis("Horizontal", pad.leftX);
    // Stick up is negative in SDL; triggers add forward and reverse on the same axis.
    Input::SetAnalogAxis("Vertical",
                         std::clamp(-pad.leftY + pad.rightTrigger - pad.leftTrigger, -1.0f, 1.0f));
}

// Maps SDL's finger ids to small slot numbers, which Input then sees as finger ids; -1 marks a
// free slot. Fingers 900 and 901 take slots 0 and 1; once 900 lifts, a new finger 902 gets slot 0.
// Without create, an unknown finger gives -1 and its event is dropped.
int SdlInputModule::FingerSlot(int64_t fingerId, bool create) {
    for (size_t i = 0; i < m_fingers.size(); ++i)
        if (m_fingers[i] == fingerId)
            return static_cast<int>(i);
    if (!create)
        return -1;
    // Reuse the first free slot so finger ids stay small, as on phones.
    for (size_t i = 0; i < m_fingers.size(); ++i)
        if (m_fingers[i] == -1) {
            m_fingers[i] = fingerId;
            return static_cast<int>(i);
        }
    m_fingers.push_back(fingerId);
    return static_cast<int>(m_fingers.size() - 1);
}

bool SdlInputModule::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        return false;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            Input::LoseFocus();
        else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
            return false;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const KeyCode key = MapKey(e.key.keysym.sym);
        if (key == KeyCode::None)
            break;
        if (e.type == SDL_KEYDOWN && e.key.repeat) {
            Input::RepeatKey(key); // text fields erase on; nothing else sees repeats
            break;
        }
        if (e.type == SDL_KEYDOWN)
            Input::PressKey(key);
        else
            Input::ReleaseKey(key);
        break;
    }
    case SDL_TEXTINPUT:
        Input::TypeText(e.text.text);
        break;
    case SDL_TEXTEDITING:
        Input::SetComposition(e.edit.text);
        break;
    case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID)
            break; // fingers arrive as touches
        float x = 0, y = 0;
        WindowToPixels(e.motion.windowID, e.motion.x, e.motion.y, x, y);
        Input::SetMousePosition(x, y);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID)
            break;
        const int b = MouseButton(e.button.button);
        if (b < 0)
            break;
        float x = 0, y = 0;
        WindowToPixels(e.button.windowID, e.button.x, e.button.y, x, y);
        // Posted with the click, so the frame that reports the button has its position without
        // relying on an earlier motion event.
        Input::SetMousePosition(x, y);
        if (e.type == SDL_MOUSEBUTTONDOWN)
            Input::PressMouseButton(b);
        else
            Input::ReleaseMouseButton(b);
        break;
    }
    case SDL_DROPFILE:
        if (e.drop.file)
            Input::DropFile(e.drop.file);
        break;
    case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID)
            break;
        Input::ScrollMouse(
            static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID)
            break; // touches SDL makes up from the mouse: the mouse is already a pointer
        // SDL gives finger positions as fractions from the top left, so y is turned over: 0.25 on
        // a height of 1000 becomes 750.
        const float x = e.tfinger.x * static_cast<float>(Screen::width());
        const float y = (1.0f - e.tfinger.y) * static_cast<float>(Screen::height());
        const int slot = FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (slot < 0)
            break;
        if (e.type == SDL_FINGERDOWN) {
            Input::BeginTouch(slot, x, y);
        } else if (e.type == SDL_FINGERMOTION) {
            Input::MoveTouch(slot, x, y);
        } else {
            Input::EndTouch(slot);
            // Freed after EndTouch has used the slot. A new finger may take it before the next
            // frame, because Input no longer matches a touch that is ending.
            m_fingers[static_cast<size_t>(slot)] = -1;
        }
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        OpenController(e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        CloseController(e.cdevice.which);
        break;
    case SDL_CONTROLLERAXISMOTION: {
        auto pad = std::find_if(m_pads.begin(), m_pads.end(),
                                [&](const Pad& p) { return p.instance == e.caxis.which; });
        if (pad == m_pads.end()) {
            // Motion before the device event: keep its state all the same.
            Pad fresh;
            fresh.instance = e.caxis.which;
            m_pads.push_back(fresh);
            pad = m_pads.end() - 1;
        }
        Pad& p = *pad;
        const float v = StickValue(e.caxis.value);
        switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            p.leftX = v;
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            p.leftY = v;
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            // Negative readings count as released, since UpdatePadAxes subtracts this value and
            // would otherwise turn them into forward.
            p.leftTrigger = std::max(v, 0.0f);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            p.rightTrigger = std::max(v, 0.0f);
            break;
        default:
            // Returns instead of breaking, because a break would leave only the inner switch and
            // repost this pad's axes for an axis that feeds neither.
            return true;
        }
        UpdatePadAxes(p);
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        // One button can post two codes: A gives X and JoystickButton0, Start gives Escape and
        // JoystickButton6. Where a helper answers None, that half is skipped.
        for (KeyCode k : {PadKey(e.cbutton.button), JoystickKey(e.cbutton.button)}) {
            if (k == KeyCode::None)
                continue;
            if (down)
                Input::PressKey(k);
            else
                Input::ReleaseKey(k);
        }
        break;
    }
    case SDL_SENSORUPDATE:
        if (e.sensor.which == m_accelerometerId) {
            // SDL gives m/s² along the device axes with gravity included; the game reads g, with
            // a phone lying face up reading (0, 0, -1).
            const float g = SDL_STANDARD_GRAVITY;
            Input::SetAcceleration(-e.sensor.data[0] / g, -e.sensor.data[1] / g, -e.sensor.data[2] / g);
        }
        break;
    default:
        break;
    }
    return true;
}
