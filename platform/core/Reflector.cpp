/*
 * Stores descriptions of registered component types and finds them by name, by C++ type or along
 * the base chain. ComponentRegistry::Add creates the entry in one shared registry, a Reflector
 * fills it with fields and methods, and Base links it to an entry that must already exist.
 * MethodBinding::Invoke runs a call stored this way on a live component.
 */
#include "platform/core/Reflector.h"

#include "platform/core/Component.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Debug.h"
#include "platform/core/MethodBinding.h"

#include <deque>
#include <map>
#include <unordered_map>

// There is no default case, so a compiler can warn when a new FieldKind lacks its phrase. The "?"
// is left for values outside the enum.
const char* FieldKindName(FieldKind kind) {
    switch (kind) {
    case FieldKind::Bool: return "true or false";
    case FieldKind::Int: return "a whole number";
    case FieldKind::Float: return "a number";
    case FieldKind::String: return "a string";
    case FieldKind::Vector2: return "[x, y]";
    case FieldKind::Vector3: return "[x, y, z]";
    case FieldKind::Vector4: return "[x, y, z, w]";
    case FieldKind::Quaternion: return "Euler degrees [x, y, z] or a quaternion [x, y, z, w]";
    case FieldKind::Color: return "a colour [r, g, b(, a)] or \"#RRGGBB(AA)\"";
    case FieldKind::Rect: return "[x, y, width, height]";
    case FieldKind::IntList: return "an array of whole numbers";
    case FieldKind::FloatList: return "an array of numbers";
    case FieldKind::StringList: return "an array of strings";
    case FieldKind::BoolList: return "an array of true/false";
    case FieldKind::Vector2List: return "an array of [x, y]";
    case FieldKind::Vector3List: return "an array of [x, y, z]";
    case FieldKind::ColorList: return "an array of colours";
    case FieldKind::ObjectRef: return "{\"ref\": \"path#Type\"} or null";
    case FieldKind::ObjectRefList: return "an array of {\"ref\": \"path#Type\"}";
    case FieldKind::Asset: return "a resource path string or null";
    case FieldKind::AssetList: return "an array of resource paths";
    case FieldKind::Binding: return "{\"target\": \"path#Type\", \"method\": name, \"arg\": value}";
    case FieldKind::BindingList: return "an array of method bindings";
    }
    return "?";
}

// Searches the type itself before its bases, so a derived field hides a base field of the same
// name. The pointer is good until that type's field vector grows.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == n)
                return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const MethodInfo& m : t->methods)
            if (m.name == n)
                return &m;
    return nullptr;
}

// The returned reference lasts until the next Add on the same type, since a growing vector may
// move its elements. Callers finish filling the FieldInfo before another field is registered.
FieldInfo& Reflector::Add(const char* name, FieldKind kind) {
    FieldInfo& f = m_type.fields.emplace_back();
    f.name = name;
    f.kind = kind;
    return f;
}

void Reflector::AddMethod(const char* name, MethodArgKind arg, std::function<void(Component&, const MethodArg&)> call) {
    MethodInfo& m = m_type.methods.emplace_back();
    m.name = name;
    m.arg = arg;
    m.call = std::move(call);
}

void Reflector::Base(std::string_view baseTypeName) {
    // Resolved once, here. If the base is unknown now, the pointer stays null even when that base
    // is registered later, and inherited fields and methods are not found.
    m_type.base = ComponentRegistry::Find(baseTypeName);
    if (!m_type.base)
        Debug::Log("component registry: base type '" + std::string(baseTypeName) + "' of '" + m_type.name +
                   "' is not registered yet; register bases first");
}

namespace {
struct Registry {
    // TypeInfos are referenced by pointer from fields and components, so they must never move.
    std::deque<TypeInfo> types;
    std::map<std::string, TypeInfo*, std::less<>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
};
Registry& Reg() {
    static Registry r;
    return r;
}
} // namespace

TypeInfo& ComponentRegistry::Add(const char* name, std::type_index type) {
    Registry& r = Reg();
    TypeInfo& t = r.types.emplace_back();
    t.name = name;
    t.type = type;
    // Registering a name again points the map at the new entry; the old one stays in the deque, so
    // pointers to it remain valid.
    r.byName[t.name] = &t;
    r.byType[type] = &t;
    return t;
}

const TypeInfo* ComponentRegistry::Find(std::string_view name) {
    auto& m = Reg().byName;
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second;
}

const TypeInfo* ComponentRegistry::Find(std::type_index type) {
    auto& m = Reg().byType;
    auto it = m.find(type);
    return it == m.end() ? nullptr : it->second;
}

const TypeInfo* ComponentRegistry::TypeOf(const Component& c) { return Find(std::type_index(typeid(c))); }

bool ComponentRegistry::IsA(const TypeInfo& type, std::string_view baseName) {
    for (const TypeInfo* t = &type; t; t = t->base)
        if (t->name == baseName)
            return true;
    return false;
}

// Returns false without calling anything when the target is gone or being destroyed, or when no
// method is bound. True means only that the method was called.
bool MethodBinding::Invoke() const {
    Component* c = target.Get();
    if (!c || !method || c->isDestroying())
        return false;
    method->call(*c, arg);
    return true;
}
