#pragma once
// What the game asks of the operating system: the share sheet, a short toast, the store, the
// installed-app test and the in-app rating prompt. The desktop backend does what a desktop
// can: it opens web pages in the browser, shows toasts through a handler the UI installs (the
// log otherwise) and has no share sheet or rating prompt. Tests install RecordingOsBridge.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class OsBridge {
public:
    virtual ~OsBridge() = default;
    virtual void ShareText(const std::string& text) = 0;
    virtual void ShareImage(const std::string& text, const std::string& title,
                            const std::vector<uint8_t>& png) = 0;
    virtual void Toast(const std::string& message) = 0;
    virtual bool OpenStoreApp(const std::string& appId) = 0;
    virtual bool IsAppInstalled(const std::string& packageName) = 0;
    virtual void RequestInAppReview() = 0;

    static OsBridge& Current();
    static void Install(std::unique_ptr<OsBridge> bridge);
};

class DesktopOsBridge final : public OsBridge {
public:
    // The UI may show toasts itself; without a handler they go to the log.
    static void SetToastHandler(std::function<void(const std::string&)> handler);

    void ShareText(const std::string& text) override;
    void ShareImage(const std::string& text, const std::string& title,
                    const std::vector<uint8_t>& png) override;
    void Toast(const std::string& message) override;
    bool OpenStoreApp(const std::string& appId) override;
    bool IsAppInstalled(const std::string&) override { return false; }
    void RequestInAppReview() override {}
};

class RecordingOsBridge final : public OsBridge {
public:
    std::vector<std::string> calls; // "ShareText <text>", "Toast <message>", ...
    std::vector<std::string> installed;

    void ShareText(const std::string& text) override { calls.push_back("ShareText " + text); }
    void ShareImage(const std::string& text, const std::string& title,
                    const std::vector<uint8_t>& png) override {
        calls.push_back("ShareImage " + title + " " + std::to_string(png.size()) + " " + text);
    }
    void Toast(const std::string& message) override { calls.push_back("Toast " + message); }
    bool OpenStoreApp(const std::string& appId) override {
        calls.push_back("OpenStoreApp " + appId);
        return true;
    }
    bool IsAppInstalled(const std::string& packageName) override;
    void RequestInAppReview() override { calls.push_back("RequestInAppReview"); }

    static RecordingOsBridge& InstallNew();
};
