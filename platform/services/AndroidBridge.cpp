/*
 * Builds tagged values for calls across the bridge, describes them as text and keeps the installed
 * bridge. Each factory sets the type and the one field that goes with it, so check type before
 * reading a field.
 */
#include "platform/services/AndroidBridge.h"

#include "platform/services/ServiceSlot.h"

JavaValue JavaValue::Bool(bool b) {
    JavaValue v;
    v.type = JavaType::Bool;
    v.number = b ? 1 : 0;
    return v;
}
JavaValue JavaValue::Int(int i) {
    JavaValue v;
    v.type = JavaType::Int;
    v.number = i;
    return v;
}
JavaValue JavaValue::Long(int64_t l) {
    JavaValue v;
    v.type = JavaType::Long;
    v.number = l;
    return v;
}
JavaValue JavaValue::String(std::string s) {
    JavaValue v;
    v.type = JavaType::String;
    v.text = std::move(s);
    return v;
}
JavaValue JavaValue::Object(JavaRef o) {
    JavaValue v;
    v.type = JavaType::Object;
    v.object = std::move(o);
    return v;
}

std::string JavaValue::Describe() const {
    switch (type) {
    case JavaType::Void:
        return "void";
    case JavaType::Bool:
        return number ? "true" : "false";
    case JavaType::Int:
    case JavaType::Long:
        return std::to_string(number);
    case JavaType::String:
        return "\"" + text + "\"";
    case JavaType::Object:
        // An object with id 7 reads "#7"; a Java null is an Object value with an empty reference.
        return object ? "#" + std::to_string(object->id) : "null";
    }
    return "?";
}

AndroidBridge* AndroidBridge::Current() {
    return ServiceSlot<std::unique_ptr<AndroidBridge>>().get();
}

void AndroidBridge::Install(std::unique_ptr<AndroidBridge> bridge) {
    // Replacing the bridge destroys the previous one, so a pointer from Current() must not be kept
    // across this call.
    ServiceSlot<std::unique_ptr<AndroidBridge>>() = std::move(bridge);
}
