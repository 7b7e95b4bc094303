#pragma once
// The game's door to the operating system: sharing, toasts, the store page, the rating prompt,
// the installed-app test. On Android the work goes through PelAndroidNative; on a desktop the
// installed OS bridge does what a desktop can and a toast tells the player what was done.

#include "foundation/OrnSingletonMono.h"

#include <string>

class Reflector;
struct ShareImage;
struct ShareResult;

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
    // The toast for a desktop share: where the text and the picture went.
    static std::string ShareToastText(const ShareResult& result, bool withPicture);

    static void Reflect(Reflector& /*r*/) {}

private:
    static void OpenInBrowser(const std::string& url);
};
