#pragma once
// The clipboard through SDL. The clipboard needs SDL's video subsystem, which the
// window has started by the time this is installed; offscreen there is no desktop clipboard and
// this says so instead of filling SDL's private one.

#include "platform/services/OsServices.h"

class SdlOsServices final : public OsServices {
public:
    bool SetClipboardText(const std::string& text) override;
};
