#include "platform/services/sdl/SdlOsServices.h"

#include "platform/core/Debug.h"

#include <SDL.h>

bool SdlOsServices::SetClipboardText(const std::string& text) {
    // Without a display SDL keeps a clipboard of its own that nothing else can paste from.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)
        return false;
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Debug::Log(std::string("clipboard: ") + SDL_GetError());
        return false;
    }
    return true;
}
