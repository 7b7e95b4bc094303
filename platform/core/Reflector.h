/*
 * Turns member pointers into type-erased accessors, so that code holding only a name and a
 * Component can fill fields and call methods. A Reflector works on one TypeInfo: each Field
 * overload takes the FieldKind from the member's C++ type and fills in a FieldInfo, and each
 * Method overload pairs a callable with its argument kind. Plain values are reached through an
 * address, while references and assets go through store functions that still know the member's
 * exact type. The callables cast the Component unchecked, so use an entry only on a component of
 * the class it was made for, or one derived from it.
 */
#pragma once
// Reflection for templates: every component type registers a factory, its serialized fields
// and the methods that buttons and pointer events may bind to.
//
//   void DrawCube::Reflect(Reflector& r) {
//       r.Field("mat", &DrawCube::mat);
//       r.Field("cubeX", &DrawCube::cubeX);
//       r.Method("Rebuild", &DrawCube::Rebuild);
//   }
//   ComponentRegistry::Register<DrawCube>("DrawCube");

#include "platform/core/Asset.h"
#include "platform/core/ContentNumbers.h"
#include "platform/core/MethodBinding.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

// Names are enough up here. GameObject.h is included below the class, where PickObject needs the
// full type.
class Component;
class GameObject;

// The kind tells which callables of a FieldInfo are set. ObjectRef and ObjectRefList use pick,
// accepts and assignRef, Asset and AssetList use assetType and assignAsset, and the rest use
// address.
enum class FieldKind {
    Bool, Int, Float, String, Vector2, Vector3, Vector4, Quaternion, Color, Rect,
    IntList, FloatList, StringList, BoolList, Vector2List, Vector3List, ColorList,
    ObjectRef, ObjectRefList, Asset, AssetList, Binding, BindingList
};

const char* FieldKindName(FieldKind kind);

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    // Bytes to write through address when kind is Int. An enum based on unsigned char has 1 here;
    // storing a whole int there would overwrite the members after it.
    int intSize = sizeof(int); // enums may be narrower
    // What a number of the field (or of each element of a number list) may be. Fields that size
    // memory (particle counts, texture sizes) declare a tighter range in Reflect:
    //   r.Field("maxParticles", &ParticleSystem::maxParticles).Range(0, 10000);
    double min = -kContentNumberLimit;
    double max = kContentNumberLimit;
    // Only records the limits; nothing is clamped here. Chain it directly onto Field: the entries
    // are kept in a vector, which may move them when another field is added.
    FieldInfo& Range(double lo, double hi) {
        min = lo;
        max = hi;
        return *this;
    }
    // Address of the member inside a component, for value kinds and bindings.
    std::function<void*(Component&)> address;
    // References: pick the referenced object on a game object; check a found object's type;
    // store it (lists append); empty a list before loading.
    Object* (*pick)(GameObject&) = nullptr;
    // Plain function pointers are enough for pick and accepts, which depend only on the type T.
    // The std::function members below also have to carry the member pointer.
    bool (*accepts)(Object*) = nullptr;
    // Downcasts without a check, so pass an object that came from pick or that accepts has
    // approved.
    std::function<void(Component&, Object*)> assignRef;
    // Set only for ObjectRefList and AssetList. Test it before calling, because an empty
    // std::function throws.
    std::function<void(Component&)> clearList;
    // Assets: which type to load, and where to store it (lists append).
    std::type_index assetType = typeid(void);
    std::function<void(Component&, std::shared_ptr<Asset>)> assignAsset;
};

// The per-frame hooks a type overrides; the engine's dispatch lists hold only those.
enum ComponentHooks : unsigned {
    // One bit per hook, so they combine with |: HookUpdate and HookLateUpdate give 2 | 4 = 6, and
    // HookAll is 7.
    HookFixedUpdate = 1u << 0,
    HookUpdate = 1u << 1,
    HookLateUpdate = 1u << 2,
    HookAll = HookFixedUpdate | HookUpdate | HookLateUpdate,
};

struct TypeInfo {
    std::string name;
    // Starts with every hook on, so a type whose overrides were not worked out is still dispatched
    // instead of silently missing its updates.
    unsigned hooks = HookAll;
    std::type_index type = typeid(void);
    std::unique_ptr<Component> (*create)() = nullptr;
    // Not owned: the base's TypeInfo must stay at the same address for as long as this one is
    // used.
    const TypeInfo* base = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const FieldInfo* FindField(std::string_view name) const;
    const MethodInfo* FindMethod(std::string_view name) const;
};

class Reflector {
public:
    explicit Reflector(TypeInfo& type) : m_type(type) {}

    // Fields and methods of a registered base type are found through the derived type.
    void Base(std::string_view baseTypeName);

    // C is the class that declares the member, so an inherited member yields the base class here,
    // and the cast in Value still works for the derived component.
    template <class C> FieldInfo& Field(const char* name, bool C::*m) {
        return Value(name, FieldKind::Bool, m);
    }
    template <class C> FieldInfo& Field(const char* name, int C::*m) {
        return Value(name, FieldKind::Int, m);
    }
    template <class C> FieldInfo& Field(const char* name, float C::*m) {
        return Value(name, FieldKind::Float, m);
    }
    template <class C> FieldInfo& Field(const char* name, std::string C::*m) {
        return Value(name, FieldKind::String, m);
    }
    template <class C> FieldInfo& Field(const char* name, ::Vector2 C::*m) {
        return Value(name, FieldKind::Vector2, m);
    }
    template <class C> FieldInfo& Field(const char* name, ::Vector3 C::*m) {
        return Value(name, FieldKind::Vector3, m);
    }
    template <class C> FieldInfo& Field(const char* name, ::Vector4 C::*m) {
        return Value(name, FieldKind::Vector4, m);
    }
    template <class C> FieldInfo& Field(const char* name, ::Quaternion C::*m) {
        return Value(name, FieldKind::Quaternion, m);
    }
    template <class C> FieldInfo& Field(const char* name, ::Color C::*m) {
        return Value(name, FieldKind::Color, m);
    }
    template <class C> FieldInfo& Field(const char* name, ::Rect C::*m) {
        return Value(name, FieldKind::Rect, m);
    }
    // For lists of values, address leads to the whole vector. The reader empties and fills it
    // directly, which is why no clearList is set.
    template <class C> FieldInfo& Field(const char* name, std::vector<int> C::*m) {
        return Value(name, FieldKind::IntList, m);
    }
    template <class C> FieldInfo& Field(const char* name, std::vector<float> C::*m) {
        return Value(name, FieldKind::FloatList, m);
    }
    template <class C> FieldInfo& Field(const char* name, std::vector<std::string> C::*m) {
        return Value(name, FieldKind::StringList, m);
    }
    // std::vector<bool> packs its elements into bits, so they have no bool* of their own; go
    // through the vector.
    template <class C> FieldInfo& Field(const char* name, std::vector<bool> C::*m) {
        return Value(name, FieldKind::BoolList, m);
    }
    template <class C> FieldInfo& Field(const char* name, std::vector<::Vector2> C::*m) {
        return Value(name, FieldKind::Vector2List, m);
    }
    template <class C> FieldInfo& Field(const char* name, std::vector<::Vector3> C::*m) {
        return Value(name, FieldKind::Vector3List, m);
    }
    template <class C> FieldInfo& Field(const char* name, std::vector<::Color> C::*m) {
        return Value(name, FieldKind::ColorList, m);
    }
    template <class C> FieldInfo& Field(const char* name, MethodBinding C::*m) {
        return Value(name, FieldKind::Binding, m);
    }
    template <class C> FieldInfo& Field(const char* name, std::vector<MethodBinding> C::*m) {
        return Value(name, FieldKind::BindingList, m);
    }
    // The constraint keeps this overload from taking just any member type, so an unsupported one
    // such as double fails to compile instead of being treated as an Int.
    template <class C, class E>
    requires std::is_enum_v<E> FieldInfo& Field(const char* name, E C::*m) {
        FieldInfo& f = Value(name, FieldKind::Int, m);
        f.intSize = sizeof(E);
        return f;
    }

    // Returns void, unlike the value overloads: a reference has no number for Range to limit.
    template <class C, class T> void Field(const char* name, Ref<T> C::*m) {
        FieldInfo& f = Add(name, FieldKind::ObjectRef);
        f.pick = &PickObject<T>;
        f.accepts = &Accepts<T>;
        f.assignRef = [m](Component& c, Object* o) { static_cast<C&>(c).*m = Ref<T>(static_cast<T*>(o)); };
    }
    template <class C, class T> void Field(const char* name, std::vector<Ref<T>> C::*m) {
        FieldInfo& f = Add(name, FieldKind::ObjectRefList);
        f.pick = &PickObject<T>;
        f.accepts = &Accepts<T>;
        f.assignRef = [m](Component& c, Object* o) { (static_cast<C&>(c).*m).push_back(Ref<T>(static_cast<T*>(o))); };
        // Loading two references means one clearList and two assignRef calls. Without the clear,
        // loading again would leave four elements.
        f.clearList = [m](Component& c) { (static_cast<C&>(c).*m).clear(); };
    }
    template <class C, class T>
        requires std::is_base_of_v<Asset, T>
    void Field(const char* name, std::shared_ptr<T> C::*m) {
        FieldInfo& f = Add(name, FieldKind::Asset);
        // Resources finds loaders by exact type, so T has to be the very type a loader is
        // registered for, not a base of it.
        f.assetType = typeid(T);
        f.assignAsset = [m](Component& c, std::shared_ptr<Asset> a) {
            static_cast<C&>(c).*m = std::static_pointer_cast<T>(std::move(a));
        };
    }
    template <class C, class T>
        requires std::is_base_of_v<Asset, T>
    void Field(const char* name, std::vector<std::shared_ptr<T>> C::*m) {
        FieldInfo& f = Add(name, FieldKind::AssetList);
        f.assetType = typeid(T);
        // A null asset is appended too, as an empty element, so the elements after it keep their
        // positions.
        f.assignAsset = [m](Component& c, std::shared_ptr<Asset> a) {
            (static_cast<C&>(c).*m).push_back(std::static_pointer_cast<T>(std::move(a)));
        };
        f.clearList = [m](Component& c) { (static_cast<C&>(c).*m).clear(); };
    }

    // The Method overloads match non-const methods that return void and take nothing or one of the
    // listed types. If the method itself is overloaded, the caller has to cast the pointer to
    // choose one.
    template <class C> void Method(const char* name, void (C::*m)()) {
        AddMethod(name, MethodArgKind::None, [m](Component& c, const MethodArg&) { (static_cast<C&>(c).*m)(); });
    }
    template <class C> void Method(const char* name, void (C::*m)(bool)) {
        // The callable reads the argument as a bool without looking at the kind, so the caller
        // must supply what the recorded MethodArgKind says. The overloads below rely on the same
        // rule.
        AddMethod(name, MethodArgKind::Bool,
                  [m](Component& c, const MethodArg& a) { (static_cast<C&>(c).*m)(std::get<bool>(a)); });
    }
    template <class C> void Method(const char* name, void (C::*m)(int)) {
        AddMethod(name, MethodArgKind::Int,
                  [m](Component& c, const MethodArg& a) { (static_cast<C&>(c).*m)(std::get<int>(a)); });
    }
    template <class C> void Method(const char* name, void (C::*m)(float)) {
        AddMethod(name, MethodArgKind::Float,
                  [m](Component& c, const MethodArg& a) { (static_cast<C&>(c).*m)(std::get<float>(a)); });
    }
    // The method gets a reference to the string inside the argument, so it must copy the text if
    // it needs it after the call.
    template <class C> void Method(const char* name, void (C::*m)(const std::string&)) {
        AddMethod(name, MethodArgKind::String,
                  [m](Component& c, const MethodArg& a) { (static_cast<C&>(c).*m)(std::get<std::string>(a)); });
    }

private:
    template <class T> static Object* PickObject(GameObject& go);
    // Null is refused, since dynamic_cast of a null pointer gives null. Objects of a type derived
    // from T are accepted.
    template <class T> static bool Accepts(Object* o) { return dynamic_cast<T*>(o) != nullptr; }

    template <class C, class M> FieldInfo& Value(const char* name, FieldKind kind, M C::*m) {
        FieldInfo& f = Add(name, kind);
        // The void* drops the type: the reader must cast it back according to kind, and for Int
        // according to intSize. It is good only while the component lives.
        f.address = [m](Component& c) -> void* { return &(static_cast<C&>(c).*m); };
        return f;
    }
    FieldInfo& Add(const char* name, FieldKind kind);
    void AddMethod(const char* name, MethodArgKind arg, std::function<void(Component&, const MethodArg&)> call);

    TypeInfo& m_type;
};

#include "platform/core/GameObject.h"

template <class T> Object* Reflector::PickObject(GameObject& go) {
    // A GameObject is not one of its own components, so a reference to one takes the object
    // itself. With if constexpr, GetComponent is not instantiated for GameObject at all.
    if constexpr (std::is_same_v<T, GameObject>)
        return &go;
    else
        return go.GetComponent<T>();
}
