#pragma once
// The immediate-mode GUI: after the cameras and the UI, one ImGui frame in which every active,
// enabled component's OnGUI runs, so developer overlays can call ImGui::Begin / ImGui::Text.
// It lives with the GL renderer, so headless runs never call OnGUI.

#include <memory>
#include <vector>

class GLDevice;
union SDL_Event;

class ImGuiLayer {
public:
    // Null (and a log line) when the GUI backends do not start.
    static std::unique_ptr<ImGuiLayer> Create(GLDevice& device);
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    void HandleEvent(const SDL_Event& event);
    // A press, wheel turn or key the GUI takes, going by what its last frame wanted.
    bool Captures(const SDL_Event& event) const;
    // Runs the OnGUI pass and draws it into the bound framebuffer.
    void Draw(int width, int height);

private:
    explicit ImGuiLayer(GLDevice& device);
    GLDevice& m_device;
    bool m_sdlReady = false;
    bool m_glReady = false;
    // The pointer as the events said, in window pixels: SDL's polled mouse state is empty
    // offscreen and in scripted runs, whose events are pushed rather than read from a device.
    bool m_havePointer = false;
    float m_pointerX = 0, m_pointerY = 0;
    // Keys the GUI saw go down since its last frame, and releases of those keys held back to
    // the frame after: a key tapped inside one frame still reaches the panels (the GUI reads
    // keys as held or not when its frame begins).
    std::vector<int> m_downThisFrame;
    std::vector<SDL_Event> m_heldBack;
};
