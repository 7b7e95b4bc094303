#include "platform/core/UrlLauncher.h"

#include "platform/core/Debug.h"
#include "platform/core/StaticReset.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Outcomes {
    std::mutex mutex;
    std::vector<std::function<void()>> failed;
    unsigned generation = 0; // a new engine drops what an older one's launches report
};

// Never destroyed: a watcher may still be waiting on its opener when the game exits.
Outcomes& State() {
    static Outcomes* outcomes = new Outcomes;
    return *outcomes;
}

void ResetOutcomes() {
    Outcomes& s = State();
    const std::lock_guard lock(s.mutex);
    s.failed.clear();
    ++s.generation;
}

[[maybe_unused]] const bool g_resetRegistered = (StaticReset::Register(&ResetOutcomes), true);

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Waits for the opener on a thread of its own; an exit with a failure soon after the start means
// it found nothing to open the link with.
void Watch(pid_t child, std::string url, std::function<void()> failedLater, unsigned generation) {
    const auto started = std::chrono::steady_clock::now();
    int status = 0;
    pid_t done = 0;
    do {
        done = ::waitpid(child, &status, 0);
    } while (done < 0 && errno == EINTR);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const bool failed = done == child && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (!failed || seconds > UrlLauncher::kGiveUpSeconds)
        return;
    Debug::Log("Application: xdg-open could not open " + url + " (" +
               (WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status)) : std::string("killed")) +
               ")");
    Outcomes& s = State();
    const std::lock_guard lock(s.mutex);
    if (failedLater && s.generation == generation)
        s.failed.push_back(std::move(failedLater));
}

} // namespace

bool UrlLauncher::IsOpenable(std::string_view url) {
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f)
            return false;
    }
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string scheme(url.substr(0, colon));
    for (char& c : scheme)
        c = Lower(c);
    const std::string_view rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https")
        return rest.size() > 2 && rest.substr(0, 2) == "//";
    return scheme == "mailto" && !rest.empty();
}

bool UrlLauncher::Launch(const std::string& url, std::function<void()> failedLater) {
    // A close-on-exec pipe tells whether exec worked: it reaches end-of-file with nothing
    // written exactly when it did.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        Debug::Log(std::string("Application: cannot start xdg-open: ") + std::strerror(errno));
        return false;
    }
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};

    const pid_t child = ::fork();
    if (child < 0) {
        const int err = errno;
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        Debug::Log(std::string("Application: cannot start xdg-open: ") + std::strerror(err));
        return false;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on. A session of its own: closing the game's
        // terminal or its process group leaves the browser be.
        ::close(pipeFds[0]);
        ::setsid();
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            ::dup2(devNull, STDIN_FILENO);
            ::dup2(devNull, STDOUT_FILENO);
            ::dup2(devNull, STDERR_FILENO);
        }
        ::execvp(argv[0], argv);
        const int err = errno;
        [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &err, sizeof err);
        ::_exit(127);
    }

    ::close(pipeFds[1]);
    int err = 0;
    ssize_t n = 0;
    do {
        n = ::read(pipeFds[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    ::close(pipeFds[0]);
    if (n != 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        Debug::Log(std::string("Application: cannot start xdg-open: ") +
                   (n == static_cast<ssize_t>(sizeof err) ? std::strerror(err) : "unknown error"));
        return false;
    }
    unsigned generation = 0;
    {
        Outcomes& s = State();
        const std::lock_guard lock(s.mutex);
        generation = s.generation;
    }
    std::thread(Watch, child, url, std::move(failedLater), generation).detach();
    return true;
}

void UrlLauncher::DispatchOutcomes() {
    std::vector<std::function<void()>> due;
    {
        Outcomes& s = State();
        const std::lock_guard lock(s.mutex);
        if (s.failed.empty())
            return;
        due.swap(s.failed);
    }
    for (auto& call : due)
        call();
}
