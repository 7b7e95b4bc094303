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

std::string PelNative::ShareToastText(const ShareResult& r, bool withPicture) {
    if (withPicture) {
        if (r.pictureFile.empty())
            return Text("SharePictureFailed");
        return TextFormat::Fill(Text(r.clipboard ? "SharePictureSaved" : "SharePictureSavedNoClipboard"),
                                {r.pictureFile});
    }
    if (r.clipboard)
        return r.textFile.empty() ? Text("ShareCopiedNotSaved")
                                  : TextFormat::Fill(Text("ShareCopied"), {r.textFile});
    return r.textFile.empty() ? Text("ShareFailed") : TextFormat::Fill(Text("ShareSaved"), {r.textFile});
}

void PelNative::NativeShare(const std::string& text, const ShareImage* texture) {
    if (PelAndroidNative* android = PelAndroidNative::Instance()) {
        android->NativeShare(text, texture);
        return;
    }
    // The toast says what really happened: a clipboard only where there is a desktop to paste
    // on, and the file that keeps the text after the game has quit.
    OsBridge& os = OsBridge::Current();
    const bool picture = texture && texture->texture;
    const ShareResult r =
        picture ? os.ShareImage(text, texture->name.value_or("ShareImage"), texture->texture->EncodeToPNG())
                : os.ShareText(text);
    os.Toast(ShareToastText(r, picture), picture ? ToastLength::Long : ToastLength::Short);
}

void PelNative::OpenInBrowser(const std::string& url) {
    // Every press gets an answer: the browser opening, or a toast that none could be started,
    // at once or when the opener gives up a moment later.
    const bool started =
        Application::OpenURL(url, [] { OsBridge::Current().Toast(Text("NoBrowser"), ToastLength::Long); });
    OsBridge::Current().Toast(Text(started ? "OpeningBrowser" : "NoBrowser"),
                              started ? ToastLength::Short : ToastLength::Long);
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
    if (PelAndroidNative::Instance()) {
        Application::OpenURL(StoreWebPage(_appid));
        return;
    }
    OpenInBrowser(StoreWebPage(_appid));
}

void PelNative::ShowRateInApp() {
    if (PelAndroidNative::Instance())
        return; // nothing on Android
    OsBridge::Current().RequestInAppReview();
}

void PelNative::OpenStore(const std::string& appID) {
    if (PelAndroidNative* android = PelAndroidNative::Instance()) {
        android->OpenAPPinMarket(appID);
        return;
    }
    // No store app on a desktop: its web page does the same job.
    if (!OsBridge::Current().OpenStoreApp(appID))
        OpenInBrowser(StoreWebPage(appID));
}

bool PelNative::IsAppInstalled(const std::string& appID) {
    if (PelAndroidNative* android = PelAndroidNative::Instance())
        return android->JudgeHaveApp(appID);
    return OsBridge::Current().IsAppInstalled(appID);
}
