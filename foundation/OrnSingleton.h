#pragma once
// Base of the plain, scene-independent singletons (game state, event bus, string table).
// Created on first request under a lock and kept until the process ends; each new engine
// session starts without one, as a new process would.

#include "platform/core/StaticReset.h"

#include <atomic>
#include <memory>
#include <mutex>

template <class T> class OrnSingleton {
public:
    virtual ~OrnSingleton() = default;

    static T& Instance() {
        if (T* p = instance.load(std::memory_order_acquire))
            return *p;
        // Recursive, so a constructor that asks for its own class again does not hang.
        std::lock_guard<std::recursive_mutex> lock(lockObj);
        if (T* p = instance.load(std::memory_order_relaxed))
            return *p;
        StaticReset::Register(&OrnSingleton::ResetInstance);
        owned = std::make_unique<T>();
        instance.store(owned.get(), std::memory_order_release);
        return *owned;
    }
    static bool HasInstance() { return instance.load(std::memory_order_acquire) != nullptr; }

    // Second set-up step; never called by the base.
    virtual void Initial() {}

protected:
    OrnSingleton() = default;

private:
    static void ResetInstance() {
        std::lock_guard<std::recursive_mutex> lock(lockObj);
        instance.store(nullptr, std::memory_order_release);
        owned.reset();
    }

    static inline std::atomic<T*> instance{nullptr};
    static inline std::unique_ptr<T> owned;
    static inline std::recursive_mutex lockObj;
};
