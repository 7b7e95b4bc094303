/*
 * Holds the installed OsBridge and provides the desktop one, which stands in for a share sheet by
 * copying text to the clipboard and saving files under "Shares". A share picks a free name, then
 * writes through SaveShare, and the ShareResult reports the clipboard and each file separately.
 * The bridge and the toast handler live in one State that StaticReset clears together. The
 * recording bridge logs a query and answers it from a preset list.
 */
#include "platform/services/OsBridge.h"

#include "platform/core/Application.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Debug.h"
#include "platform/core/StaticReset.h"
#include "platform/services/OsServices.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string_view>

namespace {
struct State {
    std::unique_ptr<OsBridge> bridge;
    DesktopOsBridge::ToastHandler toast;
};
State& S() {
    static State s;
    // Registers the reset once, on first use. The callback calls S() itself, so it must not run
    // until this initialisation has finished.
    static const bool registered = [] {
        StaticReset::Register([] { S() = State{}; });
        return true;
    }();
    (void)registered;
    return s;
}
} // namespace

float ToastSeconds(ToastLength length) {
    return length == ToastLength::Long ? 3.5f : 2.0f;
}

OsBridge& OsBridge::Current() {
    // The desktop bridge is made on demand, so installing null brings it back at the next call.
    // Install destroys the previous bridge, so a reference obtained here must not be kept across
    // it.
    auto& b = S().bridge;
    if (!b)
        b = std::make_unique<DesktopOsBridge>();
    return *b;
}

void OsBridge::Install(std::unique_ptr<OsBridge> bridge) {
    S().bridge = std::move(bridge);
}

void DesktopOsBridge::SetToastHandler(ToastHandler handler) {
    S().toast = std::move(handler);
}

std::string DesktopOsBridge::SafeFileStem(const std::string& title) {
    std::string stem;
    for (char c : title)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_')
            stem += c;
    if (stem.size() > 64)
        stem.resize(64);
    return stem.empty() ? "ShareImage" : stem;
}

namespace {
namespace fs = std::filesystem;

// "<stem>-<UTC time>", never the name of an older share: a second one in the same second gets
// "-1", "-2" ... Empty when there is no data folder to save in.
std::string FreeShareName(const fs::path& folder, const std::string& stem) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::string base = stem + "-" + stamp;
    std::error_code ec;
    std::string name = base;
    // Both extensions are tested because ShareImage saves a picture and its text under one name; a
    // name is free only when neither exists.
    for (int n = 1;
         (fs::exists(folder / (name + ".png"), ec) || fs::exists(folder / (name + ".txt"), ec)) && n < 1000;
         ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// Saves into "Shares/" of the data folder; the relative path, "" when it could not (logged).
std::string SaveShare(const std::string& name, std::string_view bytes) {
    if (!Application::hasPersistentDataPath()) {
        Debug::Log("share: no data folder in this run; nothing is saved");
        return "";
    }
    const fs::path folder = fs::path(Application::persistentDataPath()) / "Shares";
    std::error_code ec;
    // The error code is not looked at here: if the folder is missing, the write below fails and
    // logs the reason.
    fs::create_directories(folder, ec);
    std::string error;
    if (!AtomicFile::Write((folder / name).string(), bytes, &error)) {
        Debug::Log("share: " + error);
        return "";
    }
    return "Shares/" + name;
}
} // namespace

ShareResult DesktopOsBridge::ShareText(const std::string& text) {
    ShareResult r;
    // The clipboard is filled before saving and apart from it, so the text can still be pasted
    // when no file could be written.
    r.clipboard = OsServices::Current().SetClipboardText(text);
    const fs::path folder = fs::path(Application::persistentDataPath()) / "Shares";
    r.textFile = SaveShare(FreeShareName(folder, "ShareText") + ".txt", text + "\n");
    return r;
}

ShareResult DesktopOsBridge::ShareImage(const std::string& text, const std::string& title,
                                        const std::vector<uint8_t>& png) {
    ShareResult r;
    r.clipboard = OsServices::Current().SetClipboardText(text);
    const fs::path folder = fs::path(Application::persistentDataPath()) / "Shares";
    const std::string name = FreeShareName(folder, SafeFileStem(title));
    r.pictureFile =
        SaveShare(name + ".png", std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    // The text follows only a saved picture, so a failed picture does not leave a lone caption
    // behind.
    if (!r.pictureFile.empty())
        r.textFile = SaveShare(name + ".txt", text + "\n");
    return r;
}

void DesktopOsBridge::Toast(const std::string& message, ToastLength length) {
    if (S().toast)
        S().toast(message, length);
    else
        Debug::Log(message);
}

bool RecordingOsBridge::IsAppInstalled(const std::string& packageName) {
    // Recorded before the lookup, so a query shows up in calls whatever the answer.
    calls.push_back("IsAppInstalled " + packageName);
    return std::find(installed.begin(), installed.end(), packageName) != installed.end();
}

RecordingOsBridge& RecordingOsBridge::InstallNew() {
    auto r = std::make_unique<RecordingOsBridge>();
    // The reference is taken before ownership moves to Install; it stays valid until another
    // bridge is installed or the statics are reset.
    RecordingOsBridge& ref = *r;
    Install(std::move(r));
    return ref;
}
