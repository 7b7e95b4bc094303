/*
 * Holds the installed clipboard service in one slot, filled with the null service when it is read
 * empty; installing another destroys the one before.
 */
#include "platform/services/OsServices.h"

#include "platform/services/ServiceSlot.h"

OsServices& OsServices::Current() {
    auto& s = ServiceSlot<std::unique_ptr<OsServices>>();
    if (!s)
        s = std::make_unique<NullOsServices>();
    return *s;
}

void OsServices::Install(std::unique_ptr<OsServices> services) {
    ServiceSlot<std::unique_ptr<OsServices>>() = std::move(services);
}

bool RecordingOsServices::SetClipboardText(const std::string& text) {
    if (!clipboardWorks)
        return false;
    clipboard = text;
    return true;
}

RecordingOsServices& RecordingOsServices::InstallNew() {
    auto r = std::make_unique<RecordingOsServices>();
    // Taken before the move, since r is empty afterwards; valid until the next Install.
    RecordingOsServices& ref = *r;
    Install(std::move(r));
    return ref;
}
