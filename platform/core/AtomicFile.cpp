#include "platform/core/AtomicFile.h"

#include "platform/core/OutsideFile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kTempMarker = ".tmp-";

struct FdCloser {
    int fd = -1;
    explicit FdCloser(int descriptor) : fd(descriptor) {}
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;
    ~FdCloser() {
        if (fd >= 0) {
            const int saved = errno; // the caller reports the error that made it give up
            ::close(fd);
            errno = saved;
        }
    }
    // Close errors matter (NFS and full disks report them here), so the caller checks them.
    int Release() {
        const int descriptor = fd;
        fd = -1;
        return ::close(descriptor);
    }
};

std::string Reason(std::string_view what, const std::string& file, int err) {
    return std::string(what) + " " + file + ": " + std::strerror(err);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // write may accept only part of the bytes, so the view shrinks by that much: 10 bytes with
        // 4 written leaves 6 for the next round.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

} // namespace

std::string AtomicFile::TempPathFor(const std::string& path) {
    return path + std::string(kTempMarker) + std::to_string(::getpid());
}

bool AtomicFile::Write(const std::string& path, std::string_view bytes, std::string* error, bool durable,
                       unsigned mode) {
    const std::string temp = TempPathFor(path);
    const auto fail = [&](std::string_view what, const std::string& file, int err) {
        ::unlink(temp.c_str());
        if (error != nullptr) {
            *error = Reason(what, file, err);
        }
        errno = err;
        return false;
    };

    FdCloser out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode)));
    if (out.fd < 0) {
        return fail("cannot create", temp, errno);
    }
    // A temporary file left by an earlier try keeps its old bits through O_CREAT: a private
    // file sets them (the default leaves them to the umask, as before).
    if (mode != 0644 && ::fchmod(out.fd, static_cast<mode_t>(mode)) != 0) {
        return fail("cannot set the permissions of", temp, errno);
    }
    if (!WriteAll(out.fd, bytes)) {
        return fail("cannot write", temp, errno);
    }
    if (durable && ::fsync(out.fd) != 0) {
        return fail("cannot sync", temp, errno);
    }
    if (out.Release() != 0) {
        return fail("cannot close", temp, errno);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        return fail("cannot rename over", path, errno);
    }

    if (!durable)
        return true;
    // Without this the rename itself may not survive a power loss.
    const std::string folder = FolderOf(path);
    FdCloser dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0) {
        const int err = errno;
        if (error != nullptr) {
            *error = Reason("cannot open folder", folder, err);
        }
        errno = err;
        return false;
    }
    // Some file systems cannot sync a folder at all; the rename is as durable as they allow.
    if (::fsync(dir.fd) != 0 && errno != EINVAL && errno != EROFS) {
        const int err = errno;
        if (error != nullptr) {
            *error = Reason("cannot sync folder", folder, err);
        }
        errno = err;
        return false;
    }
    return true;
}

bool AtomicFile::KeepCopy(const std::string& path, const std::string& copy, std::string* error) {
    const std::string temp = TempPathFor(copy);
    ::unlink(temp.c_str());
    if (::link(path.c_str(), temp.c_str()) != 0) {
        if (errno == ENOENT)
            return true; // nothing to keep (the file, or its folder, went away)
        std::string bytes;
        std::string why;
        if (OutsideFile::Read(path, std::string::npos, &bytes, &why) != OutsideFile::Status::Ok) {
            if (error != nullptr)
                *error = "cannot read " + path + ": " + why;
            return false;
        }
        return Write(copy, bytes, error);
    }
    const bool renamed = ::rename(temp.c_str(), copy.c_str()) == 0;
    const int err = errno;
    // Also after a rename that "worked": when the copy already is a link to the same file (the save
    // after the last copy failed), rename does nothing and leaves the temporary name behind.
    ::unlink(temp.c_str());
    if (!renamed) {
        if (error != nullptr)
            *error = Reason("cannot rename over", copy, err);
        return false;
    }
    return true;
}

namespace {
// A "<name>.tmp-<pid>" file whose writer is gone (another running copy may be saving).
bool IsStaleTemp(const std::string& name, size_t prefixLength) {
    const std::string digits = name.substr(prefixLength);
    // With at most nine digits the largest value, 999999999, fits a 32-bit pid_t and stol cannot
    // overflow.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    // Signal 0 only probes. ESRCH means there is no such process; a running process of another
    // user gives EPERM, and its file is kept.
    return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}
} // namespace

void AtomicFile::RemoveStaleTemps(const std::string& path) {
    const std::filesystem::path target(path);
    const std::string prefix = target.filename().string() + std::string(kTempMarker);
    std::error_code ec;
    std::filesystem::directory_iterator it(FolderOf(path), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (IsStaleTemp(name, prefix.size())) {
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

int AtomicFile::RemoveStaleTempsUnder(const std::string& folder) {
    int removed = 0;
    std::error_code ec;
    // Symlinks are not followed: the sweep stays inside the data folder.
    std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::none, ec);
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Entries directly in the folder have depth 0, so a file at depth 4, as in a/b/c/d/file,
        // is still checked, but folders at that depth are not entered.
        if (it.depth() >= 4)
            it.disable_recursion_pending();
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        const std::string name = it->path().filename().string();
        // The last marker counts, and some name must stand before it.
        const size_t at = name.rfind(kTempMarker);
        if (at == std::string::npos || at == 0 || !IsStaleTemp(name, at + kTempMarker.size()))
            continue;
        std::error_code ignored;
        if (std::filesystem::remove(it->path(), ignored))
            ++removed;
    }
    return removed;
}

std::string AtomicFile::DamagedAsideName(const std::string& path) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".damaged-" + stamp;
    std::string name = base;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as a taken name.
    for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(name, ec)); ++n) {
        name = base + "-" + std::to_string(n);
    }
    return name;
}
