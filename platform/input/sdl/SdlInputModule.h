#pragma once
// The desktop input backend: polls SDL's events at the start of each frame and feeds the input
// state. Keyboard keys, the mouse and touch fingers as pointers (pixels, origin bottom left),
// game controllers (left stick onto "Horizontal"/"Vertical", right and left triggers onto
// "Vertical" + and -, A onto the brake key X, Start onto Escape, the d-pad onto the arrows),
// a device accelerometer when SDL reports one, text typed while a field asks for it (keyboard
// layouts, dead and compose keys, input methods: SDL's text events), files dropped onto the
// window, and quitting when the window closes.
// Add it before InputModule, which publishes what this posted.

#include "platform/core/EngineModule.h"
#include "platform/input/KeyCode.h"

#include <cstdint>
#include <functional>
#include <vector>

union SDL_Event;

class SdlInputModule final : public EngineModule {
public:
    SdlInputModule();
    ~SdlInputModule() override;
    SdlInputModule(const SdlInputModule&) = delete;
    SdlInputModule& operator=(const SdlInputModule&) = delete;

    // Drains SDL's queue; false once the window was closed or the OS asked to quit.
    bool OnBeginFrame(float unscaledDeltaTime) override;

    // Every event is handed on after it was read (the window and the GUI want them too).
    void SetEventListener(std::function<void(const SDL_Event&)> listener) {
        m_listener = std::move(listener);
    }

    // Asked before an event reaches the input state: true keeps it from the game (the developer
    // GUI took the click or key). The listener still sees every event.
    void SetEventFilter(std::function<bool(const SDL_Event&)> filter) { m_filter = std::move(filter); }

    // One event into the input state; tests feed events here directly. Returns false for a quit.
    bool HandleEvent(const SDL_Event& event);

    // The key for an SDL key code; KeyCode::None for keys the game has no name for.
    static KeyCode MapKey(int32_t sdlKeycode);

private:
    struct Pad {
        int32_t instance = -1;
        void* controller = nullptr; // SDL_GameController
        float leftX = 0, leftY = 0, leftTrigger = 0, rightTrigger = 0;
    };
    void OpenController(int deviceIndex);
    void CloseController(int32_t instance);
    void UpdatePadAxes(const Pad& pad);
    int FingerSlot(int64_t fingerId, bool create);

    std::function<void(const SDL_Event&)> m_listener;
    std::function<bool(const SDL_Event&)> m_filter;
    std::vector<Pad> m_pads;
    std::vector<int64_t> m_fingers;  // slot index is the finger id the game sees
    void* m_accelerometer = nullptr; // SDL_Sensor
    int32_t m_accelerometerId = -1;
    uint32_t m_subsystems = 0;
};
