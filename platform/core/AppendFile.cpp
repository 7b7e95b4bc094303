#include "platform/core/AppendFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool Fail(std::string* error, std::string why) {
    if (error != nullptr)
        *error = std::move(why);
    return false;
}
} // namespace

int AppendFile::Open(const std::string& path, std::string* error) {
    // Read and write (the last byte is looked at), never blocking: a FIFO opens at once and is
    // then refused as not a regular file.
    const int fd =
        ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) {
        Fail(error, std::strerror(errno));
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        Fail(error, "not a regular file");
        return -1;
    }
    return fd;
}

bool AppendFile::Append(int fd, std::string_view line, std::string* error) {
    struct stat before {};
    if (::fstat(fd, &before) != 0)
        return Fail(error, std::strerror(errno));
    // A file that ends part way through a line (torn by an older program, or by hand) gets that line
    // ended first, so ours stands on a line of its own.
    char last = '\n';
    std::string ended;
    if (before.st_size > 0 && ::pread(fd, &last, 1, before.st_size - 1) == 1 && last != '\n') {
        ended.reserve(line.size() + 1);
        ended.append(1, '\n').append(line);
        line = ended;
    }
    size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        const int err = n < 0 ? errno : ENOSPC;
        // Cut back to where the line began, unless someone else appended meanwhile (then the
        // half line is theirs to sort out as much as ours).
        struct stat after {};
        if (written > 0 && ::fstat(fd, &after) == 0 &&
            after.st_size == before.st_size + static_cast<off_t>(written)) {
            const int cut = ::ftruncate(fd, before.st_size);
            (void)cut; // nothing more to do when even that fails
        }
        return Fail(error, std::strerror(err));
    }
    return true;
}

bool AppendFile::AppendLine(const std::string& path, std::string_view line, std::string* error) {
    const int fd = Open(path, error);
    if (fd < 0)
        return false;
    const bool ok = Append(fd, line, error);
    if (::close(fd) != 0 && ok)
        return Fail(error, std::strerror(errno));
    return ok;
}
