#pragma once
// The SDL window and its OpenGL 3.3 core context, or, offscreen, a hidden surface of SDL's
// offscreen driver. Either way the frame is drawn into the device's own "screen" framebuffer
// of the window's size, which a window then copies to its back buffer and presents; so a
// screenshot can read the last frame at any time, and offscreen runs need no display.

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;
union SDL_Event;
struct ImageRGBA;

struct WindowOptions {
    std::string title = "Ghost Ridge";
    // A PNG file for the window's icon; "" or an unreadable file leaves the system's default.
    std::string iconFile;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // SDL's offscreen video driver (real GL, no display); the size is the framebuffer's.
    bool offscreen = false;
    bool vsync = true;
};

class GLDevice {
public:
    // Null with error filled when no window or no GL 3.3 core context can be made.
    static std::unique_ptr<GLDevice> Create(const WindowOptions& options, std::string& error);
    ~GLDevice();
    GLDevice(const GLDevice&) = delete;
    GLDevice& operator=(const GLDevice&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool offscreen() const { return m_offscreen; }
    bool fullscreen() const { return m_fullscreen; }
    // True when presenting waits for the display's refresh.
    bool vsync() const { return m_vsync; }
    const std::string& rendererName() const { return m_rendererName; }

    void SetFullscreen(bool fullscreen);
    // Window events: resizes and F11.
    void HandleEvent(const SDL_Event& event);
    // Start of a frame: applies mode requests made through Screen and keeps Screen's size true.
    void BeginFrame();

    // The framebuffer the cameras draw the screen into.
    unsigned screenFramebuffer() const { return m_fbo; }
    // Its depth and stencil renderbuffer, the screen's size (lent to the image a post-processed
    // frame is drawn into).
    unsigned screenDepthBuffer() const { return m_depthRb; }
    // Shows the frame: copies it to the window and swaps; offscreen it only flushes.
    void Present();
    // The last frame drawn, bottom row first.
    bool ReadScreen(ImageRGBA& image) const;

    SDL_Window* window() const { return m_window; }
    void* context() const { return m_context; }

    // GL objects remember the generation of the context they were made in; they are deleted
    // only while that context is still the live one.
    uint32_t generation() const { return m_generation; }
    static bool IsLive(uint32_t generation);

private:
    GLDevice() = default;
    void ResizeScreenTarget(int width, int height);
    void SyncSize();

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    bool m_offscreen = false;
    bool m_fullscreen = false;
    bool m_vsync = false;
    int m_width = 0;
    int m_height = 0;
    unsigned m_fbo = 0;
    unsigned m_colorTex = 0;
    unsigned m_depthRb = 0;
    uint32_t m_generation = 0;
    uint64_t m_seenRequest = 0;
    int m_windowedWidth = 1280;
    int m_windowedHeight = 720;
    std::string m_rendererName;
};
