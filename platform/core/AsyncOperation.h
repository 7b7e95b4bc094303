/*
 * Holds a done flag and a progress value that a coroutine can wait on. Suspending records the
 * operation in the coroutine's promise, so MarkDone only sets the flag and resumes nothing itself.
 */
#pragma once
// A background operation the main thread can poll or a routine can co_await (scene loads).

#include "platform/core/Coroutine.h"

#include <memory>

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    bool isDone() const { return m_done; }
    float progress() const { return m_done ? 1.0f : m_progress; }

    void MarkDone() { m_done = true; }
    void SetProgress(float p) { m_progress = p; }

private:
    bool m_done = false;
    float m_progress = 0;
};

struct OperationAwaiter : coroutine_detail::WaitBase {
    std::shared_ptr<AsyncOperation> op;
    // A null operation counts as done, so awaiting it does not suspend.
    bool await_ready() const noexcept { return !op || op->isDone(); }
    void await_suspend(Coroutine::Handle h) const noexcept {
        h.promise().wait = WaitKind::Operation;
        h.promise().op = op;
    }
};
inline OperationAwaiter operator co_await(std::shared_ptr<AsyncOperation> op) { return OperationAwaiter{{}, std::move(op)}; }
