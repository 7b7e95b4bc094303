#pragma once

#include <string>
#include <string_view>
#include <vector>

// The engine's log. One level: a plain line, written to stderr and the log file as it
// comes, and kept in memory so tests and the developer overlay can read it back.
// Safe to call from any thread (loading threads log too).
class Debug {
public:
    Debug() = delete;

    // Bytes pass through untouched (UTF-8 lines stay UTF-8); a '\n' is added.
    static void Log(std::string_view line);

    // The last lines logged (at most 10000), oldest first.
    static std::vector<std::string> Lines();
    static bool HasLine(std::string_view exact);
    static bool HasLineContaining(std::string_view part);
    static void ClearLines();

    // Appends to the file from now on, creating its folders. On failure logs why and
    // returns false; the previous log file, if any, is closed either way.
    static bool OpenLogFile(const std::string& path);
    static void CloseLogFile();

    // Tests that provoke errors on purpose turn this off to keep their output readable.
    static void SetEchoToStderr(bool echo);
};
