#pragma once
// Stepwise routines as C++20 coroutines. A routine is a member function returning Coroutine
// and is started with Component::StartCoroutine; it runs at once up to its first co_await and
// then resumes at the point of the frame its wait belongs to:
//   co_await NextFrame{};               after Update, next frame
//   co_await EndOfFrame{};              after rendering, this frame
//   co_await WaitForFixedUpdate{};      after FixedUpdate, next fixed step
//   co_await WaitForSeconds{s};         scaled game time
//   co_await WaitForSecondsRealtime{s}; unscaled time
//   co_await WaitUntil{predicate};      checked after Update every frame
//   co_await operation;                 a background scene load (AsyncOperation)
//   co_await StartCoroutine(Other());   until the other routine has finished

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

class AsyncOperation;

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, FixedUpdate, Seconds, SecondsRealtime, Until, Operation, Routine };

struct CoroutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const CoroutineId&) const = default;
};

class Coroutine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double resumeAt = 0;                // Seconds / SecondsRealtime
        std::function<bool()> until;        // Until
        std::shared_ptr<AsyncOperation> op; // Operation
        CoroutineId routine;                // Routine

        Coroutine get_return_object() { return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Coroutine() = default;
    explicit Coroutine(Handle h) : m_handle(h) {}
    Coroutine(Coroutine&& o) noexcept : m_handle(o.m_handle) { o.m_handle = nullptr; }
    Coroutine& operator=(Coroutine&& o) noexcept;
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;
    ~Coroutine();

    // Hands the frame over to the scheduler.
    Handle Release() {
        Handle h = m_handle;
        m_handle = nullptr;
        return h;
    }

private:
    Handle m_handle;
};

namespace coroutine_detail {
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
} // namespace coroutine_detail

struct NextFrame : coroutine_detail::WaitBase {
    void await_suspend(Coroutine::Handle h) const noexcept { h.promise().wait = WaitKind::NextFrame; }
};
struct EndOfFrame : coroutine_detail::WaitBase {
    void await_suspend(Coroutine::Handle h) const noexcept { h.promise().wait = WaitKind::EndOfFrame; }
};
struct WaitForFixedUpdate : coroutine_detail::WaitBase {
    void await_suspend(Coroutine::Handle h) const noexcept { h.promise().wait = WaitKind::FixedUpdate; }
};
struct WaitForSeconds : coroutine_detail::WaitBase {
    float seconds = 0;
    explicit WaitForSeconds(float s) : seconds(s) {}
    void await_suspend(Coroutine::Handle h) const noexcept;
};
struct WaitForSecondsRealtime : coroutine_detail::WaitBase {
    float seconds = 0;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    void await_suspend(Coroutine::Handle h) const noexcept;
};
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate(); }
    void await_suspend(Coroutine::Handle h) {
        h.promise().wait = WaitKind::Until;
        h.promise().until = std::move(predicate);
    }
    void await_resume() const noexcept {}
};

// co_await on a started routine's id waits until that routine has finished.
struct RoutineAwaiter : coroutine_detail::WaitBase {
    CoroutineId id;
    bool await_ready() const noexcept;
    void await_suspend(Coroutine::Handle h) const noexcept {
        h.promise().wait = WaitKind::Routine;
        h.promise().routine = id;
    }
};
inline RoutineAwaiter operator co_await(CoroutineId id) { return RoutineAwaiter{{}, id}; }
