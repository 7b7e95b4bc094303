#pragma once

#include <string>
#include <string_view>
#include <vector>

// The engine's log: plain lines, written to the log file as they come and kept in memory so
// tests and the developer overlay can read them back. Two kinds: what whoever runs the game
// should see (warnings and errors) also goes to stderr; developer detail (the game's debug
// lines, a track's points, notes on what was skipped) goes to the console only when verbose.
// A line is written as given, except that control characters and bytes that are not UTF-8 are
// written as \xNN, so no text taken from outside can forge a line or drive a terminal.
// Safe to call from any thread (loading threads log too).
class Debug {
public:
    Debug() = delete;

    // A warning or an error: the log file and stderr. A '\n' is added.
    static void Log(std::string_view line);
    // Developer detail: the log file, and stderr only when verbose.
    static void LogDeveloper(std::string_view line);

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
    // Developer lines to stderr too (the game's --verbose).
    static void SetVerbose(bool verbose);

    // The form a line is written in (see above).
    static std::string Printable(std::string_view line);
};
