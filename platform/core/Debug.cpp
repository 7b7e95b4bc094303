#include "platform/core/Debug.h"

#include "platform/core/AppendFile.h"
#include "platform/core/Utf8.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>

#include <unistd.h>

namespace {

constexpr std::size_t kMaxKeptLines = 10000;

struct LogState {
    std::mutex mutex;
    std::deque<std::string> lines;
    int file = -1; // the log file, appended whole lines at a time (AppendFile)
    bool fileFailing = false;
    bool echo = true;
    bool verbose = false;
};

// Never destroyed: objects torn down at exit may still log, and every line is flushed
// as written, so there is nothing left to do at exit.
union LogStateHolder {
    LogState state;
    LogStateHolder() : state() {}
    ~LogStateHolder() {}
};

// Built on the first call, so code that logs during static initialisation finds it ready; if
// several threads arrive at once, C++ lets one build it and holds the others back.
LogState& State() {
    static LogStateHolder holder;
    return holder.state;
}

void CloseFile(LogState& s) {
    if (s.file >= 0)
        ::close(s.file);
    s.file = -1;
}

void WriteLine(std::FILE* out, const std::string& printable) {
    std::fwrite(printable.data(), 1, printable.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

void Write(std::string_view line, bool developer) {
    LogState& s = State();
    const std::lock_guard lock(s.mutex);
    const bool toConsole = s.echo && (!developer || s.verbose);
    if (toConsole || s.file >= 0) {
        std::string printable = Debug::Printable(line);
        if (toConsole) {
            WriteLine(stderr, printable);
        }
        if (s.file >= 0) {
            printable += '\n';
            std::string error;
            const bool written = AppendFile::Append(s.file, printable, &error);
            // A full disk is said once on stderr; lines go on being tried, whole, and resume with room.
            if (!written && !s.fileFailing)
                WriteLine(stderr,
                          "Debug: the log file cannot be written (" + error + "); lines go to stderr only");
            s.fileFailing = !written;
        }
    }
    if (s.lines.size() == kMaxKeptLines) {
        s.lines.pop_front();
    }
    s.lines.emplace_back(line);
}

} // namespace

void Debug::Log(std::string_view line) {
    Write(line, false);
}

void Debug::LogDeveloper(std::string_view line) {
    Write(line, true);
}

std::string Debug::Printable(std::string_view line) {
    return Utf8::Escaped(line, false);
}

std::vector<std::string> Debug::Lines() {
    LogState& s = State();
    const std::lock_guard lock(s.mutex);
    return {s.lines.begin(), s.lines.end()};
}

bool Debug::HasLine(std::string_view exact) {
    LogState& s = State();
    const std::lock_guard lock(s.mutex);
    for (const std::string& line : s.lines) {
        if (line == exact) {
            return true;
        }
    }
    return false;
}

bool Debug::HasLineContaining(std::string_view part) {
    LogState& s = State();
    const std::lock_guard lock(s.mutex);
    for (const std::string& line : s.lines) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void Debug::ClearLines() {
    LogState& s = State();
    const std::lock_guard lock(s.mutex);
    s.lines.clear();
}

bool Debug::OpenLogFile(const std::string& path) {
    LogState& s = State();
    std::string failure;
    {
        const std::lock_guard lock(s.mutex);
        CloseFile(s);
        const std::filesystem::path parent = std::filesystem::path(path).parent_path();
        std::error_code ec;
        if (!parent.empty()) {
            std::filesystem::create_directories(parent, ec);
        }
        // Close-on-exec (the log must not leak into processes we launch), a regular file only (a
        // FIFO under the name would hang the start), never blocking.
        std::string why;
        s.file = AppendFile::Open(path, &why);
        s.fileFailing = false;
        if (s.file < 0) {
            failure = "Debug: cannot open log file " + path + ": " + why;
        }
    }
    if (!failure.empty()) {
        Log(failure);
        return false;
    }
    return true;
}

void Debug::CloseLogFile() {
    LogState& s = State();
    const std::lock_guard lock(s.mutex);
    CloseFile(s);
}

void Debug::SetEchoToStderr(bool echo) {
    LogState& s = State();
    const std::lock_guard lock(s.mutex);
    s.echo = echo;
}

void Debug::SetVerbose(bool verbose) {
    LogState& s = State();
    const std::lock_guard lock(s.mutex);
    s.verbose = verbose;
}
