#include "platform/render/gl/ImGuiLayer.h"

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/gl/GLDevice.h"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>

namespace {
// The backend reads the modifiers from SDL's state now, which is already past every event of
// the frame: take them from the event itself, as they were when the key moved.
void Forward(const SDL_Event& event) {
    ImGui_ImplSDL2_ProcessEvent(&event);
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        ImGuiIO& io = ImGui::GetIO();
        const Uint16 mod = event.key.keysym.mod;
        io.KeyShift = (mod & KMOD_SHIFT) != 0;
        io.KeyCtrl = (mod & KMOD_CTRL) != 0;
        io.KeyAlt = (mod & KMOD_ALT) != 0;
        io.KeySuper = (mod & KMOD_GUI) != 0;
    }
}
} // namespace

ImGuiLayer::ImGuiLayer(GLDevice& device) : m_device(device) {}

std::unique_ptr<ImGuiLayer> ImGuiLayer::Create(GLDevice& device) {
    std::unique_ptr<ImGuiLayer> layer(new ImGuiLayer(device));
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // overlays are laid out by code; nothing to remember between runs
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    layer->m_sdlReady = ImGui_ImplSDL2_InitForOpenGL(device.window(), device.context());
    // The GL backend is not tried without the SDL one. The flags record how far the start got: on
    // the failure return below, the destructor runs and shuts down only what they mark.
    layer->m_glReady = layer->m_sdlReady && ImGui_ImplOpenGL3_Init("#version 330 core");
    if (!layer->m_glReady) {
        Debug::Log("renderer: the immediate-mode GUI does not start; OnGUI overlays are off");
        return nullptr;
    }
    return layer;
}

ImGuiLayer::~ImGuiLayer() {
    if (m_glReady)
        ImGui_ImplOpenGL3_Shutdown();
    if (m_sdlReady)
        ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

void ImGuiLayer::HandleEvent(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN && !event.key.repeat) {
        m_downThisFrame.push_back(event.key.keysym.scancode);
    } else if (event.type == SDL_KEYUP) {
        const int key = event.key.keysym.scancode;
        if (std::find(m_downThisFrame.begin(), m_downThisFrame.end(), key) != m_downThisFrame.end()) {
            m_heldBack.push_back(event);
            return;
        }
    }
    Forward(event);
    if (event.type == SDL_MOUSEMOTION && event.motion.which != SDL_TOUCH_MOUSEID) {
        m_havePointer = true;
        m_pointerX = static_cast<float>(event.motion.x);
        m_pointerY = static_cast<float>(event.motion.y);
    } else if ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) &&
               event.button.which != SDL_TOUCH_MOUSEID) {
        m_havePointer = true;
        m_pointerX = static_cast<float>(event.button.x);
        m_pointerY = static_cast<float>(event.button.y);
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_LEAVE) {
        m_havePointer = false;
    }
}

bool ImGuiLayer::Captures(const SDL_Event& event) const {
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
        return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
        return io.WantCaptureKeyboard;
    default:
        // Releases and motion always reach the game, so nothing it holds gets stuck.
        return false;
    }
}

void ImGuiLayer::Draw(int width, int height) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The offscreen window may report another size than the frame we draw.
    ImGuiIO& io = ImGui::GetIO();
    if (m_havePointer) {
        // Window pixels to frame pixels (the offscreen window may differ from the frame).
        int ww = width, wh = height;
        SDL_GetWindowSize(m_device.window(), &ww, &wh);
        io.MousePos =
            ImVec2(m_pointerX * static_cast<float>(width) / static_cast<float>(ww > 0 ? ww : width),
                   m_pointerY * static_cast<float>(height) / static_cast<float>(wh > 0 ? wh : height));
    }
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    const float dt = Time::unscaledDeltaTime();
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    ImGui::NewFrame();
    if (Engine* e = Engine::Current())
        e->ForEachComponent([](Component* c) {
            if (c->isActiveAndEnabled() && !c->isDestroying())
                c->OnGUI();
        });
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // This frame saw the taps down; the next one sees them up.
    m_downThisFrame.clear();
    std::vector<SDL_Event> released;
    released.swap(m_heldBack);
    for (const SDL_Event& e : released)
        Forward(e);
}
