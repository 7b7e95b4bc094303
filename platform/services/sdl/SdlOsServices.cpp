/*
 * Passes clipboard text and URLs to SDL, where 0 means success; otherwise SDL's error text is
 * logged and the caller gets false.
 */
#include "platform/services/sdl/SdlOsServices.h"

#include "platform/core/Debug.h"

#include <SDL.h>

bool SdlOsServices::SetClipboardText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Debug::Log(std::string("clipboard: ") + SDL_GetError());
        return false;
    }
    return true;
}

bool SdlOsServices::OpenURL(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) {
        Debug::Log(std::string("open URL: ") + SDL_GetError());
        return false;
    }
    return true;
}
