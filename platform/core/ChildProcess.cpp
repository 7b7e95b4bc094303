/*
 * Spawns one program per handle, with its output in a non-blocking pipe that the caller polls.
 * Start first stops a previous program. ReadAvailable and Running work independently, so output
 * left in the pipe can still be read once Running is false. m_pid and m_fd return to -1 when the
 * process is reaped or the pipe closed, which lets Stop run twice.
 */
#include "platform/core/ChildProcess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ChildProcess::~ChildProcess() {
    Stop();
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         std::string& error) {
    Stop();
    m_exitCode = -2;
    if (access(program.c_str(), X_OK) != 0) {
        error = program + ": " + std::strerror(errno);
        return false;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("no pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group: Stop reaches whatever it forks.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 asks for a new group numbered like the child's own pid, which is what lets Stop
    // signal -m_pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent must drop its write end, or read would never report end of file.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        error = program + ": " + std::strerror(rc);
        return false;
    }
    // This affects the read end alone; the child's writes still wait when the pipe is full.
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    m_pid = pid;
    m_fd = fds[0];
    return true;
}

std::string ChildProcess::ReadAvailable() {
    std::string out;
    if (m_fd < 0)
        return out;
    char buffer[4096];
    // A chatty program cannot hold a frame up: at most this much a call.
    for (int rounds = 0; rounds < 64; ++rounds) {
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<size_t>(n));
            continue;
        }
        // EAGAIN means nothing is waiting yet, so the pipe stays open for the next call.
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            close(m_fd); // the program closed its end: all it wrote has been read
            m_fd = -1;
        }
        break;
    }
    return out;
}

bool ChildProcess::Running() {
    if (m_pid < 0)
        return false;
    int status = 0;
    const pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == 0)
        return true;
    m_exitCode = r == m_pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Once reaped, the process number may be reused; forgetting it keeps Stop from killing a
    // stranger.
    m_pid = -1;
    return false;
}

void ChildProcess::Stop() {
    if (m_pid > 0) {
        kill(-m_pid, SIGKILL);
        kill(m_pid, SIGKILL);
        int status = 0;
        // Waiting reaps the child, and a wait cut short by a signal starts again.
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_exitCode = -1;
        m_pid = -1;
    }
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}
