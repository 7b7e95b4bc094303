#pragma once
// The registry of component types that templates can name.

#include "platform/core/Reflector.h"

#include <memory>
#include <string_view>
#include <type_traits>
#include <typeindex>

class ComponentRegistry {
public:
    // Registers T under name with the fields and methods of T::Reflect. Registering again is a no-op.
    template <class T> static const TypeInfo& Register(const char* name) {
        if (const TypeInfo* existing = Find(typeid(T)))
            return *existing;
        TypeInfo& info = Add(name, typeid(T));
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        // A hook not overridden anywhere below Component still has Component's type.
        using Hook = void (Component::*)();
        info.hooks = (std::is_same_v<decltype(&T::FixedUpdate), Hook> ? 0u : HookFixedUpdate) |
                     (std::is_same_v<decltype(&T::Update), Hook> ? 0u : HookUpdate) |
                     (std::is_same_v<decltype(&T::LateUpdate), Hook> ? 0u : HookLateUpdate);
        Reflector r(info);
        T::Reflect(r);
        return info;
    }

    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    static const TypeInfo* TypeOf(const Component& c);
    static bool IsA(const TypeInfo& type, std::string_view baseName);

private:
    static TypeInfo& Add(const char* name, std::type_index type);
};
