#pragma once
// A disk that fills up, for the tests of what the game does when writes fail for want of room.
// RunOnSmallDisk forks; the child mounts a small tmpfs over `folder` in a mount namespace of its
// own (nothing outside the child sees it, and it goes away with the child), or, where mounting is
// refused (no privilege), sets a file-size limit instead, so writes past `bytes` fail with EFBIG
// (SIGXFSZ ignored, as the game does). The body runs in the child and returns 0 when all is well,
// else a code naming what went wrong; the parent gets it back.
//
// The body may use SmallDisk::Fill() to take every free byte and SmallDisk::Free() to give them
// back (under a file-size limit: the limit drops to nothing, and is lifted).

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace SmallDisk {

enum class Kind { Tmpfs, FileSizeLimit };

inline Kind& CurrentKind() {
    static Kind kind = Kind::Tmpfs;
    return kind;
}
inline std::string& CurrentFolder() {
    static std::string folder;
    return folder;
}

inline std::string FillerPath() {
    return CurrentFolder() + "/.filler";
}

inline void SetSoftLimit(rlim_t bytes) {
    const rlimit limit{bytes, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Takes every free byte of the small disk (under a file-size limit: no file may grow at all).
inline void Fill() {
    if (CurrentKind() != Kind::Tmpfs) {
        SetSoftLimit(1);
        return;
    }
    const int fd = ::open(FillerPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    char block[4096] = {};
    for (size_t size = sizeof block; size > 0; size /= 2)
        while (::write(fd, block, size) == static_cast<ssize_t>(size)) {
        }
    ::close(fd);
}

inline void Free() {
    if (CurrentKind() != Kind::Tmpfs)
        SetSoftLimit(RLIM_INFINITY);
    else
        ::unlink(FillerPath().c_str());
}

// 0 from the body is success; 100 and up are the harness's own failures.
inline int RunOnSmallDisk(const std::string& folder, long bytes, const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return 100;
    if (child == 0) {
        CurrentFolder() = folder;
        const std::string size = "size=" + std::to_string(bytes);
        const bool mounted =
            ::unshare(CLONE_NEWNS) == 0 &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) == 0;
        if (mounted) {
            CurrentKind() = Kind::Tmpfs;
        } else {
            CurrentKind() = Kind::FileSizeLimit;
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(bytes), RLIM_INFINITY};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(101);
        }
        const int code = body();
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status))
        return 102;
    return WEXITSTATUS(status);
}

} // namespace SmallDisk
