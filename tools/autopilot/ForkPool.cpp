/*
 * Runs work in forked children that send their bytes back through a pipe, where the closing of the
 * pipe marks the end of a child. A single call blocks on one child and wants an exact number of
 * bytes, while the pool polls the pipes of its running children and gathers text of any length.
 * Waiting for a slot and waiting for the end share one collecting step, so callbacks run in the
 * parent, inside those calls.
 */
#include "tools/autopilot/ForkPool.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
// A pipe may take fewer bytes than offered, so each write continues where the last one stopped.
bool WriteAll(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Forks with a pipe from the child to this process. In the child: `fd` is the pipe's write end
// and 0 is returned; here: `fd` is its read end and the child's id is returned; -1 when either
// could not be made.
pid_t ForkWithPipe(int& fd) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    // The parent must not keep the write end, or its reads would never see the pipe close.
    close(fds[pid == 0 ? 0 : 1]);
    fd = fds[pid == 0 ? 1 : 0];
    return pid;
}
} // namespace

bool ForkDetail::RunRaw(void* result, size_t size, void (*work)(void*, void*), void* context) {
    int fd = -1;
    const pid_t pid = ForkWithPipe(fd);
    if (pid < 0)
        return false;
    if (pid == 0) {
        work(context, result);
        // _exit skips static destructors and stdio flushing, which would otherwise act on state
        // copied from the parent.
        _exit(WriteAll(fd, static_cast<const char*>(result), size) ? 0 : 1);
    }
    size_t got = 0;
    auto* bytes = static_cast<char*>(result);
    while (got < size) {
        const ssize_t n = read(fd, bytes + got, size - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    // Reaps the child so that no zombie stays; the byte count decides success, not the exit
    // status.
    waitpid(pid, nullptr, 0);
    return got == size;
}

double ForkPool::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ForkPool::~ForkPool() {
    for (auto& [slot, c] : m_children)
        kill(c.pid, SIGKILL);
    Wait();
}

void ForkPool::WaitForSlot() {
    while (running() >= m_jobs)
        Collect(500);
}

bool ForkPool::Launch(Work work, Done done) {
    WaitForSlot();
    int slot = 0;
    // Takes the lowest free number: with 0 and 2 busy, the new child gets 1.
    while (m_children.count(slot))
        ++slot;
    // A fork copies unwritten stdio buffers, so a child that flushed them would print the parent's
    // pending text again.
    std::fflush(stdout);
    std::fflush(stderr);
    int fd = -1;
    const pid_t pid = ForkWithPipe(fd);
    if (pid < 0)
        return false;
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The other children's pipes belong to this process's parent.
        for (auto& [s, c] : m_children)
            close(c.fd);
        const std::string text = work(slot);
        _exit(WriteAll(fd, text.data(), text.size()) ? 0 : 1);
    }
    m_children[slot] = Child{pid, fd, "", std::move(done)};
    return true;
}

void ForkPool::Collect(int timeoutMs) {
    std::vector<pollfd> fds;
    std::vector<int> slots;
    for (auto& [slot, c] : m_children) {
        fds.push_back({c.fd, POLLIN, 0});
        slots.push_back(slot);
    }
    if (fds.empty())
        return;
    poll(fds.data(), fds.size(), timeoutMs);
    for (size_t i = 0; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        Child& c = m_children[slots[i]];
        char buffer[65536];
        const ssize_t n = read(c.fd, buffer, sizeof buffer);
        if (n > 0) {
            c.text.append(buffer, static_cast<size_t>(n));
            continue;
        }
        close(c.fd);
        waitpid(c.pid, nullptr, 0);
        // The child leaves the map before its callback runs, so running() no longer counts it
        // there.
        Child finished = std::move(c);
        m_children.erase(slots[i]);
        if (finished.done)
            finished.done(finished.text);
    }
}

void ForkPool::Wait(double deadline, double graceSeconds) {
    while (!m_children.empty()) {
        Collect(500);
        if (deadline > 0 && Now() > deadline + graceSeconds)
            for (auto& [slot, c] : m_children)
                kill(c.pid, SIGKILL);
    }
}
