/*
 * Routes operating-system requests to one of two backends, chosen afresh at each call:
 * PelAndroidNative when its Instance returns one, otherwise the current OsBridge. The component
 * itself keeps no state. AppEvalution stands apart, opening the web page without asking which
 * backend is there.
 */
#include "services/PelNative.h"

#include "foundation/OrnGameConfig.h"
#include "foundation/OrnLocalizedString.h"
#include "foundation/TextFormat.h"
#include "platform/core/Application.h"
#include "platform/render/Texture2D.h"
#include "platform/services/OsBridge.h"
#include "services/PelAndroidNative.h"
#include "services/ShareImage.h"

#include <cstdio>

namespace {
// A key without a text comes back as itself, so a toast shows the key instead of nothing.
std::string Text(const std::string& key) {
    std::string t = OrnLocalizedString::Instance().LocalizedString(key);
    return t.empty() ? key : t;
}
} // namespace

std::string PelNative::StoreWebPage(const std::string& appId) {
    std::string encoded;
    for (unsigned char c : appId) {
        // These characters pass unchanged; any other byte becomes a percent sign and two hex
        // digits, so "a b" gives "a%20b". The loop variable is unsigned so that a byte such as
        // 0xE9 prints as %E9 and not as a negative number.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
            c == '_' || c == '-' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the terminating zero.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            encoded += buf;
        }
    }
    return OrnGameConfig::StoreWebAddress() + "/store/apps/details?id=" + encoded;
}

void PelNative::NativeShare(const std::string& text, const ShareImage* texture) {
    if (PelAndroidNative* android = PelAndroidNative::Instance()) {
        android->NativeShare(text, texture);
        return;
    }
    OsBridge& os = OsBridge::Current();
    if (texture && texture->texture) {
        // An empty result means the picture could not be shared; any other result is filled into
        // the success message.
        const std::string saved =
            os.ShareImage(text, texture->name.value_or("ShareImage"), texture->texture->EncodeToPNG());
        os.Toast(saved.empty() ? Text("SharePictureFailed")
                               : TextFormat::Fill(Text("SharePictureSaved"), {saved}),
                 ToastLength::Short);
    } else {
        os.Toast(os.ShareText(text) ? Text("ShareCopied") : Text("ShareFailed"), ToastLength::Short);
    }
}

void PelNative::NativeTip(const std::string& /*title*/, const std::string& message,
                          const std::string& /*oktext*/) {
    // Title and button text are dropped on both paths, as a toast has neither.
    if (PelAndroidNative* android = PelAndroidNative::Instance())
        android->MakeToast(message);
    else
        OsBridge::Current().Toast(message, ToastLength::Long);
}

void PelNative::AppEvalution(const std::string& _appid) {
    Application::OpenURL(StoreWebPage(_appid));
}

void PelNative::ShowRateInApp() {
    if (PelAndroidNative::Instance())
        return; // nothing on Android
    OsBridge::Current().RequestInAppReview();
}

// The web page is tried only after the desktop bridge answers false; the Android path returns
// before reaching it.
void PelNative::OpenStore(const std::string& appID) {
    if (PelAndroidNative* android = PelAndroidNative::Instance()) {
        android->OpenAPPinMarket(appID);
        return;
    }
    // No store app on a desktop: its web page does the same job.
    if (!OsBridge::Current().OpenStoreApp(appID))
        Application::OpenURL(StoreWebPage(appID));
}

bool PelNative::IsAppInstalled(const std::string& appID) {
    if (PelAndroidNative* android = PelAndroidNative::Instance())
        return android->JudgeHaveApp(appID);
    return OsBridge::Current().IsAppInstalled(appID);
}
