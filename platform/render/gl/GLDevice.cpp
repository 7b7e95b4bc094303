/*
 * Owns the SDL window, its GL context and the framebuffer the frame is drawn into. Create builds
 * them in a fixed order and publishes a generation number once the context is known to be usable;
 * the destructor undoes it in reverse. Each frame runs BeginFrame, drawing, then Present. Size
 * changes from events, full-screen switches and Screen requests end in ResizeScreenTarget, which
 * reallocates the buffers and reports the size to Screen. Window sizes are in window units, while
 * m_width and m_height are in pixels, and the two differ on high-DPI displays.
 */
#include "platform/render/gl/GLDevice.h"

#include "platform/core/Debug.h"
#include "platform/core/Screen.h"
#include "platform/render/ImageFile.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <vector>

namespace {
// 0 means that no context is live, which is why numbering starts at 1.
uint32_t g_liveGeneration = 0;
uint32_t g_nextGeneration = 1;

// Keeps the GL driver resident for the life of the process. Unloaded at shut-down, its one-off
// allocations become unreachable and leak checkers report them; and a second device (tests)
// would load and compile it all again.
void PinGLDriver() {
    // Has to run once the context exists, as the driver is loaded by then. RTLD_NOLOAD makes
    // dlopen touch only libraries already in the process, and RTLD_NODELETE marks them to stay.
    // Returning 0 keeps the iteration going through the remaining libraries.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium") ||
                         std::strstr(name, "libLLVM")))
                dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
} // namespace

bool GLDevice::IsLive(uint32_t generation) {
    // The zero test matters when no device exists: without it generation 0 would equal
    // g_liveGeneration and count as live.
    return generation != 0 && generation == g_liveGeneration;
}

std::unique_ptr<GLDevice> GLDevice::Create(const WindowOptions& o, std::string& error) {
    if (g_liveGeneration != 0) {
        error = "a GL device already exists";
        return nullptr;
    }
    // The offscreen driver must be chosen before SDL's video starts.
    if (o.offscreen && !SDL_WasInit(SDL_INIT_VIDEO))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // SIGINT and SIGTERM belong to the game's own quit path (Application::InstallQuitSignals).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video does not start: ") + SDL_GetError();
        return nullptr;
    }
    // From here a failed step just returns: the destructor skips a null window or context and
    // balances SDL_InitSubSystem. The return above comes before this object exists, so a failed
    // start is not balanced by a quit.
    std::unique_ptr<GLDevice> d(new GLDevice());
    d->m_offscreen = o.offscreen;
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The window's own buffers only receive the finished frame; depth lives in our framebuffer.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    const int w = std::max(o.width, 1), h = std::max(o.height, 1);
    d->m_windowedWidth = w;
    d->m_windowedHeight = h;
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (o.offscreen) {
        flags |= SDL_WINDOW_HIDDEN;
    } else {
        // With high DPI allowed, a 1280x720 window on a 2x display can have a 2560x1440 drawable;
        // SyncSize therefore asks for the drawable size.
        flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (o.fullscreen)
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    d->m_window =
        SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!d->m_window) {
        error = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    d->m_fullscreen = !o.offscreen && o.fullscreen;
    // A failed read just skips the icon. In a three-row icon, output row 0 is copied from row 2,
    // row 1 from row 1 and row 2 from row 0.
    if (ImageRGBA icon; !o.iconFile.empty() && ImageFile::ReadPNG(o.iconFile, icon)) {
        // ImageRGBA rows run bottom to top; SDL wants the top row first.
        std::vector<uint8_t> rows(icon.pixels.size());
        const size_t stride = static_cast<size_t>(icon.width) * 4;
        for (int y = 0; y < icon.height; ++y)
            std::memcpy(rows.data() + static_cast<size_t>(y) * stride,
                        icon.pixels.data() + static_cast<size_t>(icon.height - 1 - y) * stride, stride);
        // The surface borrows the memory of rows instead of copying it, so it must be freed before
        // rows goes out of scope.
        if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
                rows.data(), icon.width, icon.height, 32, static_cast<int>(stride), SDL_PIXELFORMAT_RGBA32)) {
            SDL_SetWindowIcon(d->m_window, surface);
            SDL_FreeSurface(surface);
        }
    }
    d->m_context = SDL_GL_CreateContext(d->m_window);
    if (!d->m_context) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    // epoxy gives ten times the major version plus the minor, so 3.3 is 33. It asks the current
    // context, which SDL_GL_CreateContext has just made current.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10) + " is too old; 3.3 is needed";
        return nullptr;
    }
    PinGLDriver();
    d->m_generation = g_nextGeneration++;
    g_liveGeneration = d->m_generation;
    // Records what was achieved, not what was asked: a refused swap interval leaves m_vsync false,
    // and the interval is then set to 0 explicitly rather than left at the driver's default.
    d->m_vsync = !o.offscreen && o.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!d->m_vsync && !o.offscreen)
        SDL_GL_SetSwapInterval(0);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    d->m_rendererName = std::string(renderer ? renderer : "?") + ", OpenGL " + (version ? version : "?");
    Debug::LogDeveloper("renderer: " + d->m_rendererName + (o.offscreen ? " (offscreen)" : "") +
                        (d->m_vsync ? ", vsync" : ", no vsync"));
    if (o.offscreen)
        d->ResizeScreenTarget(w, h);
    else
        d->SyncSize();
    // Requests made before the device existed count as seen, so the first BeginFrame does not
    // apply them over the options.
    d->m_seenRequest = Screen::resolutionRequestGeneration();
    return d;
}

GLDevice::~GLDevice() {
    if (m_context) {
        // GL objects can only be deleted while their context exists, and the context goes before
        // the window it was made for. After that the generation is retired, so IsLive turns false
        // for objects that outlast the device.
        if (m_fbo)
            glDeleteFramebuffers(1, &m_fbo);
        if (m_colorTex)
            glDeleteTextures(1, &m_colorTex);
        if (m_depthRb)
            glDeleteRenderbuffers(1, &m_depthRb);
        SDL_GL_DeleteContext(m_context);
    }
    if (g_liveGeneration == m_generation)
        g_liveGeneration = 0;
    if (m_window)
        SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GLDevice::ResizeScreenTarget(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // Makes the call cheap enough for every frame, as nothing is reallocated while the size
    // stands.
    if (m_fbo && width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    // The names are generated once and kept across resizes, so an id from screenFramebuffer()
    // stays valid; only the storage behind it is replaced.
    if (!m_fbo) {
        glGenFramebuffers(1, &m_fbo);
        glGenTextures(1, &m_colorTex);
        glGenRenderbuffers(1, &m_depthRb);
    }
    glBindTexture(GL_TEXTURE_2D, m_colorTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minifying filter expects mipmaps, and only level 0 is allocated here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorTex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthRb);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Debug::Log("renderer: the screen framebuffer is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Screen::SetSize(width, height);
}

void GLDevice::SyncSize() {
    if (m_offscreen)
        return;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    ResizeScreenTarget(w, h);
}

void GLDevice::SetFullscreen(bool fullscreen) {
    if (m_offscreen || fullscreen == m_fullscreen)
        return;
    // On failure m_fullscreen keeps its old value, so the flag still matches the window.
    if (SDL_SetWindowFullscreen(m_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Debug::Log(std::string("renderer: cannot switch full screen: ") + SDL_GetError());
        return;
    }
    m_fullscreen = fullscreen;
    // Goes back to the last size the window had outside full screen.
    if (!fullscreen)
        SDL_SetWindowSize(m_window, m_windowedWidth, m_windowedHeight);
    SyncSize();
    // Tell the game's view of the window without making it a new request of its own.
    Screen::SetResolution(m_width, m_height, m_fullscreen);
    // Without this BeginFrame could take the call above for a request by the game, and use its
    // pixel size as a window size.
    m_seenRequest = Screen::resolutionRequestGeneration();
}

void GLDevice::HandleEvent(const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        SyncSize();
        // Remembered only outside full screen; otherwise the desktop's size would replace the one
        // to return to. Ignoring key repeat below keeps a held F11 from flipping back and forth.
        if (!m_fullscreen)
            SDL_GetWindowSize(m_window, &m_windowedWidth, &m_windowedHeight);
    } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
        SetFullscreen(!m_fullscreen);
    }
}

void GLDevice::BeginFrame() {
    const uint64_t request = Screen::resolutionRequestGeneration();
    if (request != m_seenRequest) {
        m_seenRequest = request;
        // Read before SetFullscreen, which calls Screen::SetResolution with the size of its own
        // and may replace the requested one.
        const int w = Screen::requestedWidth(), h = Screen::requestedHeight();
        if (m_offscreen) {
            ResizeScreenTarget(w, h);
        } else {
            if (Screen::requestedFullScreen() != m_fullscreen)
                SetFullscreen(Screen::requestedFullScreen());
            // Tests the state after the switch. In full screen the requested size is not applied,
            // as the desktop's size is used; when leaving it, this size overrides the one
            // SetFullscreen restored.
            if (!m_fullscreen) {
                m_windowedWidth = w;
                m_windowedHeight = h;
                SDL_SetWindowSize(m_window, w, h);
            }
        }
    }
    // Also catches resizes for which no event was handled; offscreen it does nothing.
    SyncSize();
    // Layout code may have set a size the window did not take; the window's is the truth.
    if (Screen::width() != m_width || Screen::height() != m_height)
        Screen::SetSize(m_width, m_height);
}

void GLDevice::Present() {
    if (m_offscreen) {
        glFlush();
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    int w = 0, h = 0;
    // Asked again here, so if the window changed size since BeginFrame the frame is stretched to
    // fill it instead of being cut off. When the sizes match, the copy is pixel for pixel.
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SDL_GL_SwapWindow(m_window);
}

bool GLDevice::ReadScreen(ImageRGBA& image) const {
    if (!m_fbo)
        return false;
    image.width = m_width;
    image.height = m_height;
    // Four bytes a pixel: 1280x720 takes 3,686,400. glReadPixels returns the bottom row first,
    // which is already ImageRGBA's order, so no flip is needed.
    image.pixels.resize(static_cast<size_t>(m_width) * m_height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}
