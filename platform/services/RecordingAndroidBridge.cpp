/*
 * Plays the Java side of the bridge with numbered placeholder objects and canned answers picked by
 * method, class or field name. Every object comes from Make, and its id links it to later calls:
 * m_packageOf ties a list entry to its package name, and m_runnables ties a Java runnable to its
 * C++ routine. Calls work out the answer first and then log it, because the log line shows the
 * result. Routines passed to runOnUiThread wait in m_uiThread until RunUiThread runs them.
 */
#include "platform/services/RecordingAndroidBridge.h"

namespace {
// Standard Base64 back to bytes; anything outside the alphabet ends the data.
std::vector<uint8_t> FromBase64(const std::string& s) {
    std::vector<uint8_t> out;
    int bits = 0;
    uint32_t acc = 0;
    // Each character adds 6 bits, and a byte is taken from the top as soon as 8 are waiting. For
    // "TWE=", T (19) and W (22) make 1238 with 12 bits; shifting right by 4 gives 77, 'M'. E (4)
    // brings the waiting bits to 10, and shifting by 2 gives 97, 'a'. The '=' then ends the loop,
    // dropping the 2 spare bits.
    for (char c : s) {
        int v = -1;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else
            break;
        // Old high bits fall off the 32-bit accumulator harmlessly, since their bytes have already
        // been written out.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((acc >> bits) & 0xff));
        }
    }
    return out;
}
} // namespace

RecordingAndroidBridge::RecordingAndroidBridge() {
    // These are ordinary map entries, so a test can replace them or add more before the code under
    // test reads them.
    staticFields["android.content.Intent.ACTION_VIEW"] = JavaValue::String("android.intent.action.VIEW");
    staticFields["android.widget.Toast.LENGTH_LONG"] = JavaValue::Int(1);
    staticFields["android.widget.Toast.LENGTH_SHORT"] = JavaValue::Int(0);
}

JavaRef RecordingAndroidBridge::Make(const std::string& className) {
    auto o = std::make_shared<JavaObject>();
    o->className = className;
    // One counter serves all classes, so a "#5" in the log means one object and the id can be a
    // map key. Objects made for answers use up numbers too.
    o->id = m_nextId++;
    return o;
}

std::string RecordingAndroidBridge::Args(const std::vector<JavaValue>& args) const {
    std::string s = "(";
    for (size_t i = 0; i < args.size(); ++i)
        s += (i ? ", " : "") + args[i].Describe();
    return s + ")";
}

static const char* TypeName(JavaType t) {
    switch (t) {
    case JavaType::Void:
        return "Void";
    case JavaType::Bool:
        return "Bool";
    case JavaType::Int:
        return "Int";
    case JavaType::Long:
        return "Long";
    case JavaType::String:
        return "String";
    case JavaType::Object:
        return "Object";
    }
    return "?";
}

JavaRef RecordingAndroidBridge::NewObject(const std::string& className, const std::vector<JavaValue>& args) {
    JavaRef o = Make(className);
    calls.push_back(std::string(m_onUiThread ? "[ui] " : "") + "new " + className + Args(args) + " -> #" +
                    std::to_string(o->id));
    return o;
}

JavaValue RecordingAndroidBridge::Call(const JavaRef& target, const std::string& method,
                                       const std::vector<JavaValue>& args, JavaType result) {
    // Without a matching rule the answer is a default value carrying the requested type.
    JavaValue r;
    r.type = result;
    // The list holds no items itself; size and get read installedPackages at the time of the call,
    // so later changes to that vector show through.
    if (method == "size" && target && target->className == "java.util.List")
        r = JavaValue::Int(static_cast<int>(installedPackages.size()));
    else if (method == "get" && target && target->className == "java.util.List" && !args.empty()) {
        r = JavaValue::Object(Make("android.content.pm.PackageInfo"));
        const auto index = static_cast<size_t>(args[0].number);
        // The name is stored under the new entry's id for Get to find when packageName is read. An
        // index past the end gives an entry with an empty name.
        m_packageOf[r.object->id] = index < installedPackages.size() ? installedPackages[index] : "";
    } else if (method == "getInstalledPackages")
        r = JavaValue::Object(Make("java.util.List"));
    else if (method == "getPackageManager")
        r = JavaValue::Object(Make("android.content.pm.PackageManager"));
    else if (method == "getContentResolver")
        r = JavaValue::Object(Make("android.content.ContentResolver"));
    else if (method == "runOnUiThread" && !args.empty() && args[0].object) {
        // Only queues the routine. It is copied and stays in m_runnables, so the same runnable can
        // be posted again; an object that MakeRunnable did not create is logged but queues
        // nothing.
        auto it = m_runnables.find(args[0].object->id);
        if (it != m_runnables.end())
            m_uiThread.push_back(it->second);
    } else if (result == JavaType::Object)
        r = JavaValue::Object(Make("java.lang.Object"));
    calls.push_back(std::string(m_onUiThread ? "[ui] " : "") +
                    (target ? "#" + std::to_string(target->id) : "null") + "." + method + Args(args) + " : " +
                    TypeName(result) + (result == JavaType::Void ? "" : " -> " + r.Describe()));
    return r;
}

JavaValue RecordingAndroidBridge::CallStatic(const std::string& className, const std::string& method,
                                             const std::vector<JavaValue>& args, JavaType result) {
    JavaValue r;
    r.type = result;
    if (className == "android.util.Base64" && method == "decode" && !args.empty()) {
        // Decodes the full text; shortening for the log happens later and on a copy.
        lastDecodedBytes = FromBase64(args[0].text);
        r = JavaValue::Object(Make("byte[]"));
    } else if (method == "insertImage")
        r = JavaValue::String(insertImageResult);
    else if (result == JavaType::Object)
        r = JavaValue::Object(Make(className == "android.net.Uri" ? "android.net.Uri" : "java.lang.Object"));
    // Long texts (Base64 pictures) are logged by length only.
    std::vector<JavaValue> shown = args;
    for (JavaValue& v : shown)
        if (v.type == JavaType::String && v.text.size() > 200)
            v.text = "<" + std::to_string(v.text.size()) + " chars>";
    calls.push_back(std::string(m_onUiThread ? "[ui] " : "") + className + "." + method + Args(shown) +
                    " : " + TypeName(result) + (result == JavaType::Void ? "" : " -> " + r.Describe()));
    return r;
}

JavaValue RecordingAndroidBridge::GetStatic(const std::string& className, const std::string& field,
                                            JavaType type) {
    JavaValue r;
    auto it = staticFields.find(className + "." + field);
    // A preset field wins whatever type was asked for. Other object fields give a new object on
    // each read, so two reads of currentActivity log different ids.
    if (it != staticFields.end())
        r = it->second;
    else if (type == JavaType::Object)
        r = JavaValue::Object(Make(field == "currentActivity" ? "android.app.Activity" : "java.lang.Object"));
    else
        r.type = type;
    calls.push_back(std::string(m_onUiThread ? "[ui] " : "") + className + "." + field + " : " +
                    TypeName(type) + " -> " + r.Describe());
    return r;
}

JavaValue RecordingAndroidBridge::Get(const JavaRef& target, const std::string& field, JavaType type) {
    JavaValue r;
    r.type = type;
    if (target && field == "packageName") {
        auto it = m_packageOf.find(target->id);
        // Objects that did not come from the package list answer with an empty name.
        r = JavaValue::String(it == m_packageOf.end() ? "" : it->second);
    }
    calls.push_back(std::string(m_onUiThread ? "[ui] " : "") +
                    (target ? "#" + std::to_string(target->id) : "null") + "." + field + " : " +
                    TypeName(type) + " -> " + r.Describe());
    return r;
}

JavaRef RecordingAndroidBridge::MakeRunnable(std::function<void()> routine) {
    JavaRef o = Make("java.lang.Runnable");
    // Stored but not run: it still has to pass through runOnUiThread and then RunUiThread.
    m_runnables[o->id] = std::move(routine);
    calls.push_back("runnable -> #" + std::to_string(o->id));
    return o;
}

void RecordingAndroidBridge::RunUiThread() {
    std::vector<std::function<void()>> now;
    // Emptying the queue first means a routine that posts another one adds it for the next
    // RunUiThread, without changing the vector being looped over.
    now.swap(m_uiThread);
    m_onUiThread = true;
    for (auto& r : now)
        r();
    m_onUiThread = false;
}

RecordingAndroidBridge& RecordingAndroidBridge::InstallNew() {
    auto r = std::make_unique<RecordingAndroidBridge>();
    RecordingAndroidBridge& ref = *r;
    Install(std::move(r));
    return ref;
}
