#pragma once
// Clipboard and browser through SDL. The clipboard needs SDL's video subsystem, which the
// window has started by the time this is installed.

#include "platform/services/OsServices.h"

class SdlOsServices final : public OsServices {
public:
    bool SetClipboardText(const std::string& text) override;
    bool OpenURL(const std::string& url) override;
};
