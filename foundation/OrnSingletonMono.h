#pragma once
// Base of the component singletons (environment, audio, services): found in the loaded scenes
// or created on a holder object that survives scene loads. Once its component is destroyed
// (at shut-down) Instance answers null for good, so clean-up code can skip it.

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/StaticReset.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

template <class T> class OrnSingletonMono : public Component {
public:
    static T* Instance() {
        if (_applicationIsQuitting)
            return nullptr;
        if (!_instance) {
            StaticReset::Register(&OrnSingletonMono::ResetStatics);
            _instance = FindObjectOfType<T>();
            if (!_instance) {
                GameObject* holder = GameObject::Create(FullTypeName());
                _instance = holder->AddComponent<T>();
                DontDestroyOnLoad(holder);
            }
        }
        return _instance.Get();
    }

    // The instance when one exists now, without creating one (clean-up code asks this).
    static T* Existing() { return _applicationIsQuitting ? nullptr : _instance.Get(); }

    virtual void Initial() {}

    void OnDestroy() override { MarkQuitting(); }

protected:
    // Subclasses with their own destruction handler call this where the base step belongs.
    static void MarkQuitting() {
        _applicationIsQuitting = true;
        _instance.Reset();
    }

private:
    static std::string FullTypeName() {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                                    std::free);
        return status == 0 && name ? name.get() : typeid(T).name();
    }
    static void ResetStatics() {
        _instance.Reset();
        _applicationIsQuitting = false;
    }

    static inline Ref<T> _instance;
    static inline bool _applicationIsQuitting = false;
};
