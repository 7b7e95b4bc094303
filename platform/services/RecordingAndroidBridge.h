#pragma once
// An Android bridge for tests: it logs every call in a readable form and answers from a small
// model of the Java side, enough for the game's native calls:
//   new android.content.Intent() -> #3
//   #3.setAction("android.intent.action.SEND") : Object -> #4
//   android.content.Intent.createChooser(#3, "Share to") : Object -> #5
//   android.widget.Toast.LENGTH_LONG : Int -> 1
// Static fields answer from `staticFields` (the OS's constants are preset), the activity's
// package manager lists `installedPackages`, Base64.decode hands back the decoded bytes for
// `lastDecodedBytes`, and runnables passed to runOnUiThread wait in `uiThread` until
// RunUiThread() runs them, as the Android UI thread would later.

#include "platform/services/AndroidBridge.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class RecordingAndroidBridge final : public AndroidBridge {
public:
    RecordingAndroidBridge();

    std::vector<std::string> calls;
    std::map<std::string, JavaValue> staticFields; // "class.FIELD"
    std::vector<std::string> installedPackages;
    std::vector<uint8_t> lastDecodedBytes;
    std::string insertImageResult = "content://media/external/images/media/7";

    JavaRef NewObject(const std::string& className, const std::vector<JavaValue>& args) override;
    JavaValue Call(const JavaRef& target, const std::string& method, const std::vector<JavaValue>& args,
                   JavaType result) override;
    JavaValue CallStatic(const std::string& className, const std::string& method,
                         const std::vector<JavaValue>& args, JavaType result) override;
    JavaValue GetStatic(const std::string& className, const std::string& field, JavaType type) override;
    JavaValue Get(const JavaRef& target, const std::string& field, JavaType type) override;
    JavaRef MakeRunnable(std::function<void()> routine) override;

    // Runs the runnables handed to runOnUiThread, in order, logging "[ui] " before their calls.
    void RunUiThread();
    static RecordingAndroidBridge& InstallNew();

private:
    JavaRef Make(const std::string& className);
    std::string Args(const std::vector<JavaValue>& args) const;
    int m_nextId = 1;
    std::map<int, std::function<void()>> m_runnables;
    std::vector<std::function<void()>> m_uiThread;
    std::map<int, std::string> m_packageOf; // list entries
    bool m_onUiThread = false;
};
