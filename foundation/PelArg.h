#pragma once
// The one payload of a bus event: nothing, a float, a bool or a scene object.

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

#include <variant>

using PelArg = std::variant<std::monostate, float, bool, Ref<GameObject>>;

inline float PelFloat(const PelArg& a, float fallback = 0) {
    return std::holds_alternative<float>(a) ? std::get<float>(a) : fallback;
}
inline bool PelBool(const PelArg& a, bool fallback = false) {
    return std::holds_alternative<bool>(a) ? std::get<bool>(a) : fallback;
}
inline GameObject* PelObject(const PelArg& a) {
    return std::holds_alternative<Ref<GameObject>>(a) ? std::get<Ref<GameObject>>(a).Get() : nullptr;
}
