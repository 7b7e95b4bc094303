#pragma once
// The game's event bus: string event names, one payload, delivered synchronously to the
// listeners in the order they subscribed. A listener is its target object and its method, so
// the same pair can be deleted again; listeners whose component was destroyed are skipped and
// dropped, so lists do not grow with every race loaded.

#include "foundation/OrnSingleton.h"
#include "foundation/PelArg.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

class OrnEvents : public OrnSingleton<OrnEvents> {
public:
    // Identity of a listener: the target object (none for a plain function) and the method.
    struct ListenerKey {
        ObjectHandle target;
        bool bound = false;
        const std::type_info* methodType = nullptr;
        std::array<unsigned char, 16> method{};
        bool operator==(const ListenerKey& o) const {
            return target == o.target && bound == o.bound && *methodType == *o.methodType && method == o.method;
        }
    };

    struct Listener {
        ListenerKey key;
        std::function<void(const PelArg&)> call;
        bool alive() const { return !key.bound || Object::Resolve(key.target) != nullptr; }
    };

    // An event and its ordered listeners. A post runs on the list as it was when the post began;
    // adding or deleting during a post takes effect for the next one.
    class PelEvent {
    public:
        void Add(Listener l);
        void Remove(const ListenerKey& key);
        size_t size() const { return m_listeners ? m_listeners->size() : 0; }
        void Clear() { m_listeners.reset(); }

    private:
        friend class OrnEvents;
        void PruneDead();
        std::shared_ptr<const std::vector<Listener>> m_listeners;
    };

    template <class C> void AddAction(std::string_view eventName, C* target, void (C::*method)(const PelArg&)) {
        Add(eventName, {Key(target, method), [t = Ref<C>(target), method](const PelArg& a) { (t.Get()->*method)(a); }});
    }
    template <class C> void AddAction(std::string_view eventName, C* target, void (C::*method)()) {
        Add(eventName, {Key(target, method), [t = Ref<C>(target), method](const PelArg&) { (t.Get()->*method)(); }});
    }
    // A listener bound to no object; it is never dropped.
    void AddAction(std::string_view eventName, void (*fn)(const PelArg&)) {
        Add(eventName, {FnKey(fn), [fn](const PelArg& a) { fn(a); }});
    }

    template <class C> void DeleteAction(std::string_view eventName, C* target, void (C::*method)(const PelArg&)) {
        Delete(eventName, Key(target, method));
    }
    template <class C> void DeleteAction(std::string_view eventName, C* target, void (C::*method)()) {
        Delete(eventName, Key(target, method));
    }
    void DeleteAction(std::string_view eventName, void (*fn)(const PelArg&)) { Delete(eventName, FnKey(fn)); }

    void DeleteEvent(std::string_view eventName);
    void PostEvent(std::string_view eventName, const PelArg& data = {});
    void ClearAllEvent();

    // Registrations of one event (live or not yet pruned): for tests and the debug overlay.
    size_t ListenerCount(std::string_view eventName) const;

    std::map<std::string, PelEvent, std::less<>> dic_events;

private:
    void Add(std::string_view eventName, Listener l);
    void Delete(std::string_view eventName, const ListenerKey& key);

    template <class C, class M> static ListenerKey Key(C* target, M method) {
        static_assert(sizeof(M) <= 16, "member pointer larger than expected");
        ListenerKey k;
        k.target = target->handle();
        k.bound = true;
        k.methodType = &typeid(M);
        std::memcpy(k.method.data(), &method, sizeof(M));
        return k;
    }
    static ListenerKey FnKey(void (*fn)(const PelArg&)) {
        ListenerKey k;
        k.methodType = &typeid(fn);
        std::memcpy(k.method.data(), &fn, sizeof(fn));
        return k;
    }
};
