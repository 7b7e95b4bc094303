#pragma once
// The desktop's own services the game borrows: the clipboard and the browser. The app installs
// the SDL one (platform/services/sdl) when it has a window; headless runs and tests keep the
// null one, or install RecordingOsServices to read back what was asked.

#include <memory>
#include <string>
#include <vector>

class OsServices {
public:
    virtual ~OsServices() = default;
    // True when the text is on the clipboard.
    virtual bool SetClipboardText(const std::string& text) = 0;
    // Hands an already checked URL to the desktop's browser; true when it was started.
    virtual bool OpenURL(const std::string& url) = 0;

    static OsServices& Current();
    static void Install(std::unique_ptr<OsServices> services);
};

// No desktop to talk to: no clipboard, no browser.
class NullOsServices final : public OsServices {
public:
    bool SetClipboardText(const std::string&) override { return false; }
    bool OpenURL(const std::string&) override { return false; }
};

class RecordingOsServices final : public OsServices {
public:
    std::string clipboard;
    std::vector<std::string> openedUrls;
    bool clipboardWorks = true;

    bool SetClipboardText(const std::string& text) override;
    bool OpenURL(const std::string& url) override;
    static RecordingOsServices& InstallNew();
};
