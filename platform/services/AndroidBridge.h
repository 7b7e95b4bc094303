#pragma once
// The engine's bridge to Android's Java side, as the game's native calls use it: create an
// object of a named class, call instance and static methods by name with a result type, read
// static and instance fields, and wrap a game routine as a java.lang.Runnable. Values cross as
// JavaValue; Java objects stay on the Java side and are held here as JavaObject handles.
//
// A desktop build has no bridge (Current() is null). Tests install RecordingAndroidBridge.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A Java object held by the bridge: its class and the bridge's number for it.
struct JavaObject {
    std::string className;
    int id = 0;
};
using JavaRef = std::shared_ptr<JavaObject>;

enum class JavaType { Void, Bool, Int, Long, String, Object };

struct JavaValue {
    JavaType type = JavaType::Void;
    int64_t number = 0; // Bool, Int, Long
    std::string text;   // String
    JavaRef object;     // Object (null is a Java null)

    JavaValue() = default;
    static JavaValue Bool(bool b);
    static JavaValue Int(int i);
    static JavaValue Long(int64_t l);
    static JavaValue String(std::string s);
    static JavaValue Object(JavaRef o);
    // "java text" quoted, numbers plain, objects as "#id", null as "null": for logs and tests.
    std::string Describe() const;
};

class AndroidBridge {
public:
    virtual ~AndroidBridge() = default;
    virtual JavaRef NewObject(const std::string& className, const std::vector<JavaValue>& args) = 0;
    virtual JavaValue Call(const JavaRef& target, const std::string& method,
                           const std::vector<JavaValue>& args, JavaType result) = 0;
    virtual JavaValue CallStatic(const std::string& className, const std::string& method,
                                 const std::vector<JavaValue>& args, JavaType result) = 0;
    virtual JavaValue GetStatic(const std::string& className, const std::string& field, JavaType type) = 0;
    virtual JavaValue Get(const JavaRef& target, const std::string& field, JavaType type) = 0;
    // A java.lang.Runnable whose run() calls `routine` (on whichever thread Java runs it).
    virtual JavaRef MakeRunnable(std::function<void()> routine) = 0;

    // The installed bridge, or null when the game is not running on Android.
    static AndroidBridge* Current();
    static void Install(std::unique_ptr<AndroidBridge> bridge);
};
