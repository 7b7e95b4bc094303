#pragma once
// The game's door to the operating system: sharing, toasts, the store page, the rating prompt.
// What the desktop can do is done by the installed OS bridge.

#include "foundation/OrnSingletonMono.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Reflector;

class PelNative : public OrnSingletonMono<PelNative> {
public:
    // Shares the text; a picture (PNG bytes) goes with it when given.
    void NativeShare(const std::string& text, const std::vector<uint8_t>* png = nullptr,
                     const std::string& imageName = "ShareImage");
    void NativeTip(const std::string& title, const std::string& message, const std::string& oktext);
    void AppEvalution(const std::string& _appid);
    void ShowRateInApp();
    void OpenStore(const std::string& appID);
    bool IsAppInstalled(const std::string& appID);

    // The store's web details page of an app; the id is percent-encoded so it cannot change
    // the address.
    static std::string StoreWebPage(const std::string& appId);

    static void Reflect(Reflector& /*r*/) {}
};
