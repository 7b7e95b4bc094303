#pragma once
// The desktop's own service the game borrows: the clipboard. The app installs the SDL one
// (platform/services/sdl) when it has a window; headless runs and tests keep the null one, or
// install RecordingOsServices to read back what was asked. Links open through UrlLauncher, the
// same in every build.

#include <memory>
#include <string>
#include <vector>

class OsServices {
public:
    virtual ~OsServices() = default;
    // True when the text is on the clipboard.
    virtual bool SetClipboardText(const std::string& text) = 0;

    static OsServices& Current();
    static void Install(std::unique_ptr<OsServices> services);
};

// No desktop to talk to: no clipboard.
class NullOsServices final : public OsServices {
public:
    bool SetClipboardText(const std::string&) override { return false; }
};

class RecordingOsServices final : public OsServices {
public:
    std::string clipboard;
    bool clipboardWorks = true;

    bool SetClipboardText(const std::string& text) override;
    static RecordingOsServices& InstallNew();
};
