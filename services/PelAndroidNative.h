#pragma once
// Android's side of the native calls, through the engine's Android bridge: the store app, the
// installed-app test, toasts and the share sheet. Created on first use; it takes the running
// activity once, from the player class, and keeps it.

#include "platform/services/AndroidBridge.h"

#include <memory>
#include <string>

struct ShareImage;

class PelAndroidNative {
public:
    // The Java class whose static field currentActivity holds the running activity.
    static constexpr const char* kPlayerClass = "com.ghostridge.engine.GamePlayer";

    // Null when there is no Android bridge (every desktop run).
    static PelAndroidNative* Instance();

    JavaRef currentActivity;

    void OpenAPPinMarket(const std::string& appid);
    bool JudgeHaveApp(const std::string& pageName);
    void MakeToast(const std::string& info);
    void NativeShare(const std::string& shareText, const ShareImage* shareTexture);

    // Standard Base64 with padding.
    static std::string ToBase64(const unsigned char* bytes, size_t size);

private:
    explicit PelAndroidNative(AndroidBridge& bridge);
    AndroidBridge& m_bridge;
};
