#pragma once
// A method call bound in a template: a target component, one of its reflected methods and an
// optional constant argument ({"target": "#BattleUICon", "method": "OnClickOil", "arg": true}).

#include "platform/core/Ref.h"

#include <functional>
#include <string>
#include <variant>

class Component;

enum class MethodArgKind { None, Bool, Int, Float, String };
using MethodArg = std::variant<std::monostate, bool, int, float, std::string>;

struct MethodInfo {
    std::string name;
    MethodArgKind arg = MethodArgKind::None;
    std::function<void(Component&, const MethodArg&)> call;
};

struct MethodBinding {
    Ref<Component> target;
    const MethodInfo* method = nullptr;
    MethodArg arg;

    // Calls the method when the target still exists and is enabled; returns whether it ran.
    bool Invoke() const;
    bool valid() const { return method && target; }
};
