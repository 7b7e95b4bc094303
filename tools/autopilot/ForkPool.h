#pragma once
// Work in forked copies of this process. The engine and the game's singletons exist once per
// process, so the searches run races side by side as processes, not threads; and a fork is also
// the snapshot: a child starts from exactly the state the race here has reached, without driving
// it again from the start, and whatever it does leaves this process's race untouched.
//
// - RunInChild: one piece of work in one child, waited for, bringing back a small plain value.
// - ForkPool: up to `jobs` children at once, each bringing back a text; for the searches that
//   hand out tasks while earlier ones still run.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <type_traits>

namespace ForkDetail {
// Runs work(buffer) in a child and copies its `size` bytes back; false when the child failed.
bool RunRaw(void* result, size_t size, void (*work)(void* context, void* result), void* context);
} // namespace ForkDetail

// Runs work() in a forked child and returns what it returned, or `failed` when the child could
// not be made or did not answer.
template <class R, class F> R RunInChild(const R& failed, F&& work) {
    static_assert(std::is_trivially_copyable_v<R>, "the result crosses a pipe as bytes");
    R result = failed;
    auto thunk = [](void* context, void* out) { *static_cast<R*>(out) = (*static_cast<F*>(context))(); };
    if (!ForkDetail::RunRaw(&result, sizeof result, thunk, &work))
        return failed;
    return result;
}

class ForkPool {
public:
    // work(slot) runs in a child; slot (0 .. jobs-1) tells children running at once apart.
    using Work = std::function<std::string(int slot)>;
    // Called here, in this process, with the child's text ("" when it died without a word).
    using Done = std::function<void(const std::string& text)>;

    explicit ForkPool(int jobs) : m_jobs(jobs < 1 ? 1 : jobs) {}
    ~ForkPool();
    ForkPool(const ForkPool&) = delete;
    ForkPool& operator=(const ForkPool&) = delete;

    // Starts work in a child once a slot is free (collecting finished children meanwhile).
    // False when no child could be made.
    bool Launch(Work work, Done done);
    // Collects finished children until a slot is free; a task that depends on what earlier ones
    // found is made after this.
    void WaitForSlot();
    // Collects children until none runs; those still running `graceSeconds` after `deadline`
    // (steady-clock seconds, as Now()) are killed. A deadline of 0 waits for all.
    void Wait(double deadline = 0, double graceSeconds = 5.0);
    int running() const { return static_cast<int>(m_children.size()); }
    int jobs() const { return m_jobs; }

    static double Now(); // steady-clock seconds

private:
    struct Child {
        pid_t pid = -1;
        int fd = -1;
        std::string text;
        Done done;
    };
    // Waits up to timeoutMs for output, then finishes the children whose pipe closed.
    void Collect(int timeoutMs);

    int m_jobs;
    std::map<int, Child> m_children; // by slot
};
