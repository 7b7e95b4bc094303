#include "platform/services/OsBridge.h"

#include "platform/core/Debug.h"
#include "platform/core/StaticReset.h"

#include <algorithm>

namespace {
struct State {
    std::unique_ptr<OsBridge> bridge;
    std::function<void(const std::string&)> toast;
};
State& S() {
    static State s;
    static const bool registered = [] {
        StaticReset::Register([] { S() = State{}; });
        return true;
    }();
    (void)registered;
    return s;
}
} // namespace

OsBridge& OsBridge::Current() {
    auto& b = S().bridge;
    if (!b)
        b = std::make_unique<DesktopOsBridge>();
    return *b;
}

void OsBridge::Install(std::unique_ptr<OsBridge> bridge) {
    S().bridge = std::move(bridge);
}

void DesktopOsBridge::SetToastHandler(std::function<void(const std::string&)> handler) {
    S().toast = std::move(handler);
}

void DesktopOsBridge::ShareText(const std::string& text) {
    Debug::Log("share: no share sheet on this desktop: " + text);
}

void DesktopOsBridge::ShareImage(const std::string& text, const std::string& title,
                                 const std::vector<uint8_t>& png) {
    Debug::Log("share: no share sheet on this desktop: " + title + " (" + std::to_string(png.size()) +
               " bytes), " + text);
}

void DesktopOsBridge::Toast(const std::string& message) {
    if (S().toast)
        S().toast(message);
    else
        Debug::Log(message);
}

bool DesktopOsBridge::OpenStoreApp(const std::string&) {
    return false;
}

bool RecordingOsBridge::IsAppInstalled(const std::string& packageName) {
    calls.push_back("IsAppInstalled " + packageName);
    return std::find(installed.begin(), installed.end(), packageName) != installed.end();
}

RecordingOsBridge& RecordingOsBridge::InstallNew() {
    auto r = std::make_unique<RecordingOsBridge>();
    RecordingOsBridge& ref = *r;
    Install(std::move(r));
    return ref;
}
