/*
 * Reads a regular file from disk into a string under a byte limit, reporting failure as a status
 * with an optional text. Read and ReadHead share ReadUpTo and differ in one flag: whether a file
 * over the limit is refused or cut short. ReadContent wraps Read and turns a failure into a
 * content error. Type and size are checked on the open descriptor, so they describe the same file
 * that is then read.
 */
#include "platform/core/OutsideFile.h"

#include "platform/core/ContentError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Closes the file on every return path of ReadUpTo; a negative fd from a failed open is skipped.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

OutsideFile::Status Fail(OutsideFile::Status status, std::string* error, std::string why) {
    if (error != nullptr)
        *error = std::move(why);
    return status;
}
} // namespace

const char* OutsideFile::Describe(Status status) {
    switch (status) {
    case Status::Ok:
        return "read";
    case Status::Missing:
        return "no such file";
    case Status::NotAFile:
        return "not a regular file";
    case Status::TooLarge:
        return "too large";
    case Status::Failed:
        return "cannot be read";
    }
    return "cannot be read";
}

OutsideFile::Status OutsideFile::Read(const std::string& path, std::size_t maxBytes, std::string* bytes,
                                      std::string* error) {
    return ReadUpTo(path, maxBytes, true, bytes, error);
}

OutsideFile::Status OutsideFile::ReadHead(const std::string& path, std::size_t count, std::string* bytes,
                                          std::string* error) {
    return ReadUpTo(path, count, false, bytes, error);
}

bool OutsideFile::ReadContent(const std::string& path, std::string_view shown, std::size_t maxBytes,
                              std::string* text) {
    std::string why;
    if (Read(path, maxBytes, text, &why) == Status::Ok)
        return true;
    ContentError::ReportMessage(shown, "cannot be read (" + why + ")");
    return false;
}

OutsideFile::Status OutsideFile::ReadUpTo(const std::string& path, std::size_t maxBytes, bool refuseLarger,
                                          std::string* bytes, std::string* error) {
    // Cleared first and filled only after the loop succeeds, so a failure leaves it empty, not
    // half read.
    bytes->clear();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, for ever.
    const Descriptor in{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (in.fd < 0) {
        const int err = errno;
        if (err == ENOENT)
            return Fail(Status::Missing, error, Describe(Status::Missing));
        if (err == EISDIR)
            return Fail(Status::NotAFile, error, "is a folder, not a file");
        return Fail(Status::Failed, error, std::strerror(err));
    }
    struct stat info {};
    if (::fstat(in.fd, &info) != 0)
        return Fail(Status::Failed, error, std::strerror(errno));
    // Opening a folder read-only normally succeeds, so EISDIR above does not catch it.
    if (S_ISDIR(info.st_mode))
        return Fail(Status::NotAFile, error, "is a folder, not a file");
    if (!S_ISREG(info.st_mode))
        return Fail(Status::NotAFile, error, Describe(Status::NotAFile));
    const auto tooLarge = [&] {
        return Fail(Status::TooLarge, error,
                    "larger than the " + std::to_string(maxBytes) + " bytes a file of its kind may have");
    };
    // Refuses before reading anything; a file of exactly maxBytes passes.
    if (refuseLarger && (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes))
        return tooLarge();

    std::string out;
    // Capped by maxBytes, so taking the head of a huge file does not reserve its whole size.
    out.reserve(std::min(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)), maxBytes));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(in.fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail(Status::Failed, error, std::strerror(errno));
        }
        if (n == 0)
            break;
        // With maxBytes 100000 and full chunks, the second would make 131072 bytes, so a head read
        // appends only 34464 of it. out never exceeds maxBytes, so the subtraction cannot wrap.
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
            if (refuseLarger)
                return tooLarge(); // it grew while we read
            out.append(chunk, maxBytes - out.size());
            break;
        }
        out.append(chunk, static_cast<std::size_t>(n));
    }
    *bytes = std::move(out);
    return Status::Ok;
}
