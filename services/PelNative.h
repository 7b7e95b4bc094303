#pragma once
// The game's door to the operating system: sharing, toasts, the store page, the rating prompt,
// the installed-app test. On Android the work goes through PelAndroidNative; on a desktop the
// installed OS bridge does what a desktop can and a toast tells the player what was done.

#include "foundation/OrnSingletonMono.h"

#include <string>

class Reflector;
struct ShareImage;

class PelNative : public OrnSingletonMono<PelNative> {
public:
    void NativeShare(const std::string& text, const ShareImage* texture = nullptr);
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
