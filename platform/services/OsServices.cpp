#include "platform/services/OsServices.h"

#include "platform/core/StaticReset.h"

namespace {
std::unique_ptr<OsServices>& Slot() {
    static std::unique_ptr<OsServices> slot;
    static const bool registered = [] {
        StaticReset::Register([] { Slot().reset(); });
        return true;
    }();
    (void)registered;
    return slot;
}
} // namespace

OsServices& OsServices::Current() {
    auto& s = Slot();
    if (!s)
        s = std::make_unique<NullOsServices>();
    return *s;
}

void OsServices::Install(std::unique_ptr<OsServices> services) {
    Slot() = std::move(services);
}

bool RecordingOsServices::SetClipboardText(const std::string& text) {
    if (!clipboardWorks)
        return false;
    clipboard = text;
    return true;
}

bool RecordingOsServices::OpenURL(const std::string& url) {
    openedUrls.push_back(url);
    return true;
}

RecordingOsServices& RecordingOsServices::InstallNew() {
    auto r = std::make_unique<RecordingOsServices>();
    RecordingOsServices& ref = *r;
    Install(std::move(r));
    return ref;
}
