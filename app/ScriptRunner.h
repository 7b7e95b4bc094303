#pragma once
// Runs an automation script one frame at a time, from the start of each frame: presses keys,
// waits, loads scenes and checks expectations. See docs/automation.md for the language.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ScriptRunner {
public:
    struct Command {
        int line = 0;
        std::string verb;
        std::vector<std::string> args;
        std::string rest; // the text after the verb, as written
    };

    // Reads and checks the whole script; on an error fills error with "file:line: message".
    bool Load(const std::string& path, std::string& error);
    bool LoadText(const std::string& text, const std::string& name, std::string& error);

    // Called once at the start of every frame, before input is read.
    void Step();

    bool finished() const {
        return m_next >= m_commands.size() && m_waitFrames <= 0 && m_waitSeconds <= 0 && !m_drag.active &&
               !m_until.active;
    }
    bool failed() const { return m_failed; }
    int exitCode() const { return m_exitCode; }
    const std::string& failure() const { return m_failure; }

    // The text with control bytes and bytes that are not UTF-8 written as \xNN (and \ as \\).
    static std::string Escaped(std::string_view text);

    // Taking a screenshot needs a renderer; the app installs one when it has it.
    std::function<bool(const std::string& file, std::string& error)> screenshot;

private:
    bool ParseText(const std::string& text, const std::string& name, std::string& error);
    void Fail(const Command& c, const std::string& message);
    bool Execute(const Command& c); // false: stop stepping this frame

    std::string m_name;
    std::vector<Command> m_commands;
    size_t m_next = 0;
    int m_waitFrames = 0;
    bool m_undrawn = false; // a fast-forward turned the draw step off
    double m_waitSeconds = 0;
    std::vector<int> m_tapped; // keys to release next frame
    // A drag in progress (drag, swipe): the pointer went down at `from` and moves by `by` in
    // `frames` equal steps, one per frame, then lifts.
    struct Drag {
        bool active = false;
        float fromX = 0, fromY = 0, byX = 0, byY = 0;
        int frames = 1, done = 0;
    } m_drag;
    bool StepDrag(); // true while the drag still holds the script
    // The records verbs (records-wait, records-fetch, expect-world-rank, race-record).
    bool ExecuteRecords(const Command& c);
    // A wait on something outside the frame clock (the records server), bounded in real time.
    struct Until {
        bool active = false;
        Command command;
        double deadline = 0;
        std::function<bool()> done;
        std::function<std::string()> why;
    } m_until;
    bool m_failed = false;
    int m_exitCode = 0;
    std::string m_failure;
};
