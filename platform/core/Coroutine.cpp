/*
 * Ends and moves coroutine frames and records, for the awaiters that need the clock or the engine,
 * what a suspended routine waits for.
 */
#include "platform/core/Coroutine.h"

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

#include <exception>

void Coroutine::promise_type::unhandled_exception() {
    // Game code does not throw; a routine that does is a bug we want to see at once.
    Debug::Log("a routine threw an exception; stopping");
    std::terminate();
}

Coroutine& Coroutine::operator=(Coroutine&& o) noexcept {
    if (this != &o) {
        if (m_handle)
            m_handle.destroy();
        m_handle = o.m_handle;
        // A frame has one owner; clearing the source keeps its destructor from destroying the
        // frame again.
        o.m_handle = nullptr;
    }
    return *this;
}

Coroutine::~Coroutine() {
    if (m_handle)
        m_handle.destroy();
}

void WaitForSeconds::await_suspend(Coroutine::Handle h) const noexcept {
    h.promise().wait = WaitKind::Seconds;
    // Stored as a deadline: 2 seconds awaited at time 10 give 12.
    h.promise().resumeAt = Time::timeAsDouble() + seconds;
}

void WaitForSecondsRealtime::await_suspend(Coroutine::Handle h) const noexcept {
    h.promise().wait = WaitKind::SecondsRealtime;
    h.promise().resumeAt = Time::realtimeAsDouble() + seconds;
}

bool RoutineAwaiter::await_ready() const noexcept {
    const Engine* e = Engine::Current();
    // A finished routine is not waited for.
    return !e || !e->IsRoutineRunning(id);
}
