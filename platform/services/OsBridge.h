#pragma once
// What the game asks of the operating system on a desktop: sharing, a short toast, the store,
// the installed-app test and the in-app rating prompt. The desktop backend does what a desktop
// can and says what it did: a shared text goes to the clipboard when there is a real one (a
// window on a display; it lasts as long as the desktop keeps it, often only while the game
// runs) and is always saved as a file in the data folder's "Shares/", beside the shared
// picture when there is one; toasts go to a handler the UI installs (the log otherwise); there
// is no store app, installed-app list or rating prompt. Tests install RecordingOsBridge.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Android's two toast lengths, which the desktop keeps: 2 s and 3.5 s.
enum class ToastLength { Short = 0, Long = 1 };
float ToastSeconds(ToastLength length);

// Where a share went; paths are relative to the data folder, "" for what was not saved.
struct ShareResult {
    bool clipboard = false; // the text is on a real clipboard (or share sheet)
    std::string textFile;
    std::string pictureFile;
};

class OsBridge {
public:
    virtual ~OsBridge() = default;
    virtual ShareResult ShareText(const std::string& text) = 0;
    // The picture and the text beside it, under the title's name.
    virtual ShareResult ShareImage(const std::string& text, const std::string& title,
                                   const std::vector<uint8_t>& png) = 0;
    virtual void Toast(const std::string& message, ToastLength length) = 0;
    virtual bool OpenStoreApp(const std::string& appId) = 0;
    virtual bool IsAppInstalled(const std::string& packageName) = 0;
    virtual void RequestInAppReview() = 0;

    static OsBridge& Current();
    static void Install(std::unique_ptr<OsBridge> bridge);
};

class DesktopOsBridge final : public OsBridge {
public:
    using ToastHandler = std::function<void(const std::string& message, ToastLength length)>;
    // The UI shows toasts itself; without a handler they go to the log.
    static void SetToastHandler(ToastHandler handler);

    ShareResult ShareText(const std::string& text) override;
    ShareResult ShareImage(const std::string& text, const std::string& title,
                           const std::vector<uint8_t>& png) override;
    void Toast(const std::string& message, ToastLength length) override;
    bool OpenStoreApp(const std::string&) override { return false; }
    bool IsAppInstalled(const std::string&) override { return false; }
    void RequestInAppReview() override {}

    // A file name made of the title's letters, digits, '-' and '_' only (so a title can never
    // leave the folder), "ShareImage" when nothing is left.
    static std::string SafeFileStem(const std::string& title);
};

class RecordingOsBridge final : public OsBridge {
public:
    std::vector<std::string> calls; // "ShareText <text>", "Toast Long <message>", ...
    std::vector<std::string> installed;

    ShareResult ShareText(const std::string& text) override {
        calls.push_back("ShareText " + text);
        return {true, "Shares/ShareText.txt", ""};
    }
    ShareResult ShareImage(const std::string& text, const std::string& title,
                           const std::vector<uint8_t>& png) override {
        calls.push_back("ShareImage " + title + " " + std::to_string(png.size()) + " " + text);
        return {true, "Shares/" + title + ".txt", "Shares/" + title + ".png"};
    }
    void Toast(const std::string& message, ToastLength length) override {
        calls.push_back(std::string("Toast ") + (length == ToastLength::Long ? "Long " : "Short ") + message);
    }
    bool OpenStoreApp(const std::string& appId) override {
        calls.push_back("OpenStoreApp " + appId);
        return true;
    }
    bool IsAppInstalled(const std::string& packageName) override;
    void RequestInAppReview() override { calls.push_back("RequestInAppReview"); }

    static RecordingOsBridge& InstallNew();
};
