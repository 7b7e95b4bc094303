/*
 * Does its Android work by calling Java classes and methods by name through the AndroidBridge.
 * Instance hands out one object per bridge, and its constructor fetches the activity on which the
 * methods start intents or reach system services. Each method builds its Java objects step by
 * step, passing the result of one call into the next. Class names, method names and result types
 * are plain arguments that the C++ compiler cannot check against Java.
 */
#include "services/PelAndroidNative.h"

#include "platform/core/StaticReset.h"
#include "platform/render/Texture2D.h"
#include "services/ShareImage.h"

#include <vector>

namespace {
using V = JavaValue;

// Pairs the instance with the bridge it was built on; the bridge is not owned and serves only for
// comparison.
struct Slot {
    std::unique_ptr<PelAndroidNative> instance;
    AndroidBridge* bridge = nullptr;
};
Slot& S() {
    static Slot s;
    // A function static is initialised once, so the reset is registered once however often S is
    // called. The reset itself calls S, so it must not run during the registration: re-entering
    // this initialisation is undefined behaviour.
    static const bool registered = [] {
        StaticReset::Register([] { S() = Slot{}; });
        return true;
    }();
    (void)registered;
    return s;
}
} // namespace

PelAndroidNative* PelAndroidNative::Instance() {
    AndroidBridge* bridge = AndroidBridge::Current();
    if (!bridge)
        return nullptr;
    Slot& s = S();
    // The instance holds a reference to its bridge, so it cannot be carried over to another one.
    // When the current bridge differs, a new instance replaces the old and pointers from earlier
    // calls dangle; fetch the pointer anew for each use.
    if (!s.instance || s.bridge != bridge) {
        // Plain new, because the constructor is private and std::make_unique could not reach it.
        s.instance.reset(new PelAndroidNative(*bridge));
        s.bridge = bridge;
    }
    return s.instance.get();
}

PelAndroidNative::PelAndroidNative(AndroidBridge& bridge) : m_bridge(bridge) {
    currentActivity = m_bridge.GetStatic(kPlayerClass, "currentActivity", JavaType::Object).object;
}

// Joins three bytes into one 24-bit number and writes it as four 6-bit letters. The two bytes 0x4D
// 0x61 give n = 0x4D6100, which splits into 19, 22, 4 and an absent fourth, so the result is
// "TWE=". No bytes give an empty string.
std::string PelAndroidNative::ToBase64(const unsigned char* bytes, size_t size) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // The division rounds up to whole groups: 4 bytes make (4 + 2) / 3 = 2 groups, so 8
    // characters.
    out.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        const uint32_t b0 = bytes[i];
        // Bytes past the end count as zero here; the same tests below write '=' in the places they
        // would have filled.
        const uint32_t b1 = i + 1 < size ? bytes[i + 1] : 0;
        const uint32_t b2 = i + 2 < size ? bytes[i + 2] : 0;
        const uint32_t n = (b0 << 16) | (b1 << 8) | b2;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < size ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < size ? kAlphabet[n & 63] : '=';
    }
    return out;
}

void PelAndroidNative::OpenAPPinMarket(const std::string& appid) {
    const JavaRef text = m_bridge.NewObject("java.lang.String", {V::String("market://details?id=" + appid)});
    const JavaValue uri =
        m_bridge.CallStatic("android.net.Uri", "parse", {V::Object(text)}, JavaType::Object);
    const JavaValue action = m_bridge.GetStatic("android.content.Intent", "ACTION_VIEW", JavaType::String);
    const JavaRef intent = m_bridge.NewObject("android.content.Intent", {action, uri});
    m_bridge.Call(currentActivity, "startActivity", {V::Object(intent)}, JavaType::Void);
}

// Compares package names exactly, case included, and stops at the first match. Each entry costs
// two bridge calls, so 200 packages without a match make 400 calls on top of the three that fetch
// the list and its size.
bool PelAndroidNative::JudgeHaveApp(const std::string& pageName) {
    const JavaValue pm = m_bridge.Call(currentActivity, "getPackageManager", {}, JavaType::Object);
    const JavaValue list = m_bridge.Call(pm.object, "getInstalledPackages", {V::Int(0)}, JavaType::Object);
    const int64_t size = m_bridge.Call(list.object, "size", {}, JavaType::Int).number;
    if (size <= 0)
        return false;
    for (int i = 0; i < size; ++i) {
        const JavaValue info = m_bridge.Call(list.object, "get", {V::Int(i)}, JavaType::Object);
        if (m_bridge.Get(info.object, "packageName", JavaType::String).text == pageName)
            return true;
    }
    return false;
}

void PelAndroidNative::MakeToast(const std::string& info) {
    // The runnable runs later on Android's UI thread: it keeps its own copies of what it uses.
    const std::string toastClass = "android.widget.Toast";
    // A copied pointer, since using m_bridge inside the lambda would capture this, and the
    // instance may have been replaced by the time it runs. The bridge itself must still exist
    // then.
    AndroidBridge* bridge = &m_bridge;
    const JavaRef activity = currentActivity;
    const JavaRef runnable = m_bridge.MakeRunnable([toastClass, bridge, activity, info] {
        const JavaValue length = bridge->GetStatic(toastClass, "LENGTH_LONG", JavaType::Int);
        const JavaValue toast = bridge->CallStatic(
            toastClass, "makeText", {V::Object(activity), V::String(info), length}, JavaType::Object);
        bridge->Call(toast.object, "show", {}, JavaType::Void);
    });
    // Posted to the UI thread because an Android toast needs a thread with a looper.
    m_bridge.Call(currentActivity, "runOnUiThread", {V::Object(runnable)}, JavaType::Void);
}

void PelAndroidNative::NativeShare(const std::string& shareText, const ShareImage* shareTexture) {
    const JavaRef intent = m_bridge.NewObject("android.content.Intent", {});
    // An image record without a texture counts as no image, and only the text is shared.
    if (!shareTexture || !shareTexture->texture) {
        m_bridge.Call(intent, "setAction", {V::String("android.intent.action.SEND")}, JavaType::Object);
        m_bridge.Call(intent, "setType", {V::String("text/plain")}, JavaType::Object);
        m_bridge.Call(intent, "putExtra", {V::String("android.intent.extra.TEXT"), V::String(shareText)},
                      JavaType::Object);
    } else {
        // Only an absent name gets the default; a name that is present but empty is passed on as
        // it is.
        const std::string name = shareTexture->name.value_or("ShareImage");
        const std::vector<unsigned char> png = shareTexture->texture->EncodeToPNG();
        // The PNG crosses the bridge as Base64 text and becomes a Java byte array on the other
        // side; the 0 selects the default decoding.
        const JavaValue bytes =
            m_bridge.CallStatic("android.util.Base64", "decode",
                                {V::String(ToBase64(png.data(), png.size())), V::Int(0)}, JavaType::Object);
        // The length is that of the PNG, not of the longer Base64 text, because the decoded array
        // has the original size again.
        const JavaValue bitmap =
            m_bridge.CallStatic("android.graphics.BitmapFactory", "decodeByteArray",
                                {bytes, V::Int(0), V::Int(static_cast<int>(png.size()))}, JavaType::Object);
        const JavaValue resolver = m_bridge.Call(currentActivity, "getContentResolver", {}, JavaType::Object);
        // insertImage stores the picture in the device's media collection and returns its address
        // as a string, while the stream extra needs a Uri, hence the parse that follows. Each
        // share with an image stores another picture.
        const JavaValue path =
            m_bridge.CallStatic("android.provider.MediaStore$Images$Media", "insertImage",
                                {resolver, bitmap, V::String(name), V::String("")}, JavaType::String);
        const JavaValue uri =
            m_bridge.CallStatic("android.net.Uri", "parse", {V::String(path.text)}, JavaType::Object);
        m_bridge.Call(intent, "setAction", {V::String("android.intent.action.SEND")}, JavaType::Object);
        m_bridge.Call(intent, "setType", {V::String("image/*")}, JavaType::Object);
        m_bridge.Call(intent, "putExtra", {V::String("android.intent.extra.STREAM"), uri}, JavaType::Object);
        m_bridge.Call(intent, "putExtra", {V::String("android.intent.extra.TEXT"), V::String(shareText)},
                      JavaType::Object);
    }
    // The chooser wraps the finished intent, so action, type and extras have to be set before
    // this.
    const JavaValue chooser =
        m_bridge.CallStatic("android.content.Intent", "createChooser",
                            {V::Object(intent), V::String("Share to")}, JavaType::Object);
    m_bridge.Call(currentActivity, "startActivity", {chooser}, JavaType::Void);
}
