#pragma once
// Ref<T>: the only way to keep hold of an engine object across frames. It reads as null once
// the object has been destroyed, so code can test it instead of trusting a stale pointer.

#include "platform/core/Object.h"

#include <type_traits>

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_handle(object ? object->handle() : ObjectHandle{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    // The object, or null when it is gone. The handle is only ever made from a T, so the cast is exact.
    T* Get() const { return static_cast<T*>(Object::Resolve(m_handle)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

    ObjectHandle handle() const { return m_handle; }
    void Reset() { m_handle = {}; }

private:
    ObjectHandle m_handle;
};

// A checked downcast through a handle.
template <class To, class From> Ref<To> RefCast(const Ref<From>& from) {
    return Ref<To>(dynamic_cast<To*>(from.Get()));
}
