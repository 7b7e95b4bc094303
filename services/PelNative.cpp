#include "services/PelNative.h"

#include "foundation/OrnGameConfig.h"
#include "platform/core/Application.h"
#include "platform/services/OsBridge.h"

#include <cstdio>

std::string PelNative::StoreWebPage(const std::string& appId) {
    std::string encoded;
    for (unsigned char c : appId) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
            c == '_' || c == '-' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            encoded += buf;
        }
    }
    return OrnGameConfig::StoreWebAddress() + "/store/apps/details?id=" + encoded;
}

void PelNative::NativeShare(const std::string& text, const std::vector<uint8_t>* png,
                            const std::string& imageName) {
    if (png)
        OsBridge::Current().ShareImage(text, imageName, *png);
    else
        OsBridge::Current().ShareText(text);
}

void PelNative::NativeTip(const std::string& /*title*/, const std::string& message,
                          const std::string& /*oktext*/) {
    OsBridge::Current().Toast(message);
}

void PelNative::AppEvalution(const std::string& _appid) {
    Application::OpenURL(StoreWebPage(_appid));
}

void PelNative::ShowRateInApp() {
    OsBridge::Current().RequestInAppReview();
}

void PelNative::OpenStore(const std::string& appID) {
    // No store app on a desktop: its web page does the same job.
    if (!OsBridge::Current().OpenStoreApp(appID))
        Application::OpenURL(StoreWebPage(appID));
}

bool PelNative::IsAppInstalled(const std::string& appID) {
    return OsBridge::Current().IsAppInstalled(appID);
}
