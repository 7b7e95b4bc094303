#pragma once
// Runs a shell command line (the game binary with a test's arguments, usually ending in 2>&1) and
// collects what it prints; the exit code, or -1 when it could not start or did not exit normally.

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <string_view>

struct CommandResult {
    int exitCode = -1;
    std::string output;
};

inline CommandResult RunCommand(const std::string& commandLine) {
    CommandResult r;
    FILE* p = popen(commandLine.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.output.append(buf, n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The end of a run's output, where a sanitizer report or a crash message lands: failure messages
// show this instead of the whole log, whose middle a CI summary would cut away.
inline std::string OutputTail(std::string_view output, size_t lines = 80) {
    size_t start = output.size();
    for (size_t seen = 0; start > 0; --start)
        if (output[start - 1] == '\n' && start != output.size() && ++seen == lines)
            break;
    return (start > 0 ? "[... last " + std::to_string(lines) + " lines]\n" : std::string()) +
           std::string(output.substr(start));
}
