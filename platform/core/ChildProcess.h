#pragma once
// A program run beside the game, whose output is read a piece at a time without ever blocking a
// frame (the level editor runs the autopilot so). The arguments reach the program as they are, with
// no shell between; its standard output and error come through one pipe. It runs in a process
// group of its own, and stopping it stops everything it started. Destroying the handle stops a
// program that still runs.

#include <string>
#include <vector>

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts program (a path to an executable file) with args. False, with the reason, when it
    // cannot be started.
    bool Start(const std::string& program, const std::vector<std::string>& args, std::string& error);
    // What it printed since the last call (empty when nothing came); never waits.
    std::string ReadAvailable();
    // Whether it still runs; once it ended, exitCode() says how.
    bool Running();
    // 0 to 255 when it exited, -1 when a signal ended it (Stop does), -2 while it runs or before Start.
    int exitCode() const { return m_exitCode; }
    // Ends it and everything it started, and waits for it.
    void Stop();

private:
    int m_pid = -1;
    int m_fd = -1;
    int m_exitCode = -2;
};
