/*
 * Reads an automation script, checks it line by line before anything runs, and then plays it
 * against the running game. Load and LoadText fill m_commands; Step, hooked to the engine's
 * frames, first finishes what is pending (tapped keys, a drag, a wait on the network, a wait in
 * frames or seconds) and then runs commands until one has to wait. Execute returns true to go on
 * within the same step and false to stop there. The first failure goes through Fail, which sets
 * exit code 1 and asks the engine to quit; a script that reaches its end asks for the quit too.
 */
#include "app/ScriptRunner.h"

#include "foundation/OrnEvents.h"
#include "services/OrnRecords.h"

#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/Utf8.h"
#include "platform/input/Input.h"
#include "platform/input/KeyCode.h"
#include "platform/ui/LayoutInspector.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIModule.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <thread>

namespace {
// Runs of blanks count as one separator, so the words lose their original spacing. Commands that
// take free text use Command::rest instead.
std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// For 12x, v becomes 12 although the result is false, so a caller must go by the result or
// overwrite v, as load does with its scene index.
bool ToInt(const std::string& s, int& v) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size();
}

bool ToFloat(const std::string& s, float& v) {
    char* end = nullptr;
    v = std::strtof(s.c_str(), &end);
    // The whole string has to be used up, and isfinite also refuses inf, nan and numbers too large
    // for a float, such as 1e99. On failure v may have been overwritten.
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(v);
}

// The carriage return is in the set so that a script saved with Windows line endings reads the
// same.
std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return {};
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Strips one pair of surrounding double quotes, so expect-log "a  b" keeps inner spaces.
std::string Unquote(const std::string& s) {
    // The length test keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        return s.substr(1, s.size() - 2);
    return s;
}

// Expected argument counts: minimum and maximum (-1 = any).
struct Verb {
    const char* name;
    int minArgs;
    int maxArgs;
};
// ParseText refuses a verb that is not listed here. A new verb needs its entry and a branch in
// Execute: with the entry alone it would fall through to Execute's last line and pass without
// doing anything.
constexpr Verb kVerbs[] = {
    {"load", 1, 1},
    {"keydown", 1, 1},
    {"keyup", 1, 1},
    {"tap", 1, 1},
    {"axis", 2, 2},
    {"wait", 1, 1},
    {"expect-pref", 3, -1},
    {"expect-no-pref", 1, 1},
    {"expect-log", 1, -1},
    {"expect-scene", 1, 1},
    {"screenshot", 1, 1},
    {"log", 0, -1},
    {"quit", 0, 1},
    {"click", 1, 1},
    {"expect-active", 1, 1},
    {"expect-inactive", 1, 1},
    {"expect-text", 1, -1},
    {"drag", 4, 4},
    {"swipe", 2, 2},
    {"focus-lost", 0, 0},
    {"post", 1, 1},
    {"type", 1, -1},
    {"expect-text-part", 2, -1},
    {"drop", 1, -1},
    {"expect-layout", 0, 0},
    {"fast-forward", 1, 1},
    {"records-wait", 0, 1},
    {"records-fetch", 1, 1},
    {"expect-world-rank", 2, 3},
    {"race-record", 1, 1},
};

// A board as records-fetch and expect-world-rank name it: levels, stars, medals or C-L.
bool IsBoardName(const std::string& s) {
    if (s == "levels" || s == "stars" || s == "medals")
        return true;
    // 3-8 passes and 3-9 does not; 1-2-3 fails because 2-3 is left after the first dash. The
    // chapter has no upper limit here.
    const size_t dash = s.find('-');
    int c = 0, l = 0;
    return dash != std::string::npos && ToInt(s.substr(0, dash), c) && ToInt(s.substr(dash + 1), l) &&
           c >= 1 && l >= 1 && l <= 8;
}

// Network answers come in real time, whatever the frame clock does: the bound of a wait on them.
double RealSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

// Text from a script goes back to the terminal in messages: control bytes and bytes that are
// not UTF-8 are shown as \xNN, so junk in a file cannot garble or drive the terminal.
std::string ScriptRunner::Escaped(std::string_view text) {
    return Utf8::Escaped(text, true);
}

bool ScriptRunner::Load(const std::string& path, std::string& error) {
    // A folder reads as nothing and a FIFO blocks for ever: only a plain file is a script.
    std::string text;
    std::string why;
    switch (OutsideFile::Read(path, OutsideFile::kScriptBytes, &text, &why)) {
    case OutsideFile::Status::Ok:
        return LoadText(text, path, error);
    case OutsideFile::Status::NotAFile:
        // The reason is compared with OutsideFile's exact wording to give folders a message of
        // their own. If that wording changes, a folder gets the general message instead.
        error = Escaped(path) + (why == "is a folder, not a file" ? ": is a folder, not a script file"
                                                                  : ": is not a regular file");
        return false;
    default:
        error = Escaped(path) + ": cannot be read (" + why + ")";
        return false;
    }
}

bool ScriptRunner::LoadText(const std::string& text, const std::string& name, std::string& error) {
    if (ParseText(text, name, error))
        return true;
    // ParseText puts script text and the file name into its messages as they are, so they are
    // escaped here, once, for its many error returns.
    error = Escaped(error);
    return false;
}

bool ScriptRunner::ParseText(const std::string& text, const std::string& name, std::string& error) {
    m_name = name;
    m_commands.clear();
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        // Blank lines and comments are counted before they are skipped, so the number in a message
        // matches the line in the file.
        ++line;
        std::string s = Trim(raw);
        if (s.empty() || s.front() == '#')
            continue;
        Command c;
        c.line = line;
        const size_t sp = s.find_first_of(" \t");
        c.verb = s.substr(0, sp);
        // The text after the verb is kept twice: rest with its inner spacing for free text, args
        // as single words for counts and numbers. For log a  b, rest keeps both spaces while args
        // holds a and b.
        c.rest = sp == std::string::npos ? std::string() : Trim(s.substr(sp));
        c.args = Split(c.rest);
        const Verb* verb = nullptr;
        for (const Verb& v : kVerbs)
            if (c.verb == v.name)
                verb = &v;
        const auto where = name + ":" + std::to_string(line) + ": ";
        if (!verb) {
            error = where + "unknown command '" + c.verb + "'";
            return false;
        }
        const int n = static_cast<int>(c.args.size());
        // This check comes before the ones that read c.args by index, and they rely on it: drag
        // may read args[3] because exactly four words are required.
        if (n < verb->minArgs || (verb->maxArgs >= 0 && n > verb->maxArgs)) {
            error = where + "wrong number of arguments for '" + c.verb + "'";
            return false;
        }
        // The parsed key is dropped; Execute parses the name again when the command runs. The
        // check is here so that a misspelt key stops the script before its first frame.
        KeyCode key;
        if ((c.verb == "keydown" || c.verb == "keyup" || c.verb == "tap") && !ParseKeyCode(c.args[0], &key)) {
            error = where + "unknown key '" + c.args[0] + "'";
            return false;
        }
        if (c.verb == "wait" || c.verb == "fast-forward") {
            std::string a = c.args[0];
            int frames = 0;
            float seconds = 0;
            // A trailing s means seconds: 30 is 30 frames and 1.5s is one and a half seconds. A
            // lone s is too short for the first form and fails as a whole number in the second;
            // zero is accepted in both.
            const bool ok = (a.size() > 1 && a.back() == 's' && ToFloat(a.substr(0, a.size() - 1), seconds) &&
                             seconds >= 0) ||
                            (ToInt(a, frames) && frames >= 0);
            if (!ok) {
                error = where + c.verb + " needs a number of frames (" + c.verb + " 30) or seconds (" +
                        c.verb + " 1.5s)";
                return false;
            }
        }
        if (c.verb == "drag" || c.verb == "swipe") {
            float v = 0;
            int frames = 0;
            const bool ok =
                ToFloat(c.args[1], v) &&
                (c.verb == "swipe" || (ToFloat(c.args[2], v) && ToInt(c.args[3], frames) && frames >= 1));
            if (!ok) {
                error =
                    where + (c.verb == "drag" ? "drag needs PATH DX DY FRAMES (pixels, pixels, frames >= 1)"
                                              : "swipe needs PATH DX (pixels)");
                return false;
            }
        }
        int code = 0;
        if (c.verb == "quit" && !c.args.empty() && (!ToInt(c.args[0], code) || code < 0 || code > 255)) {
            // A process exit status is one byte: 256 would come out as 0, a success.
            error = where + "quit takes an exit code from 0 to 255";
            return false;
        }
        float seconds = 0;
        int rank = 0;
        // The time is optional for both verbs and is tested only when it was written;
        // ExecuteRecords uses 30 seconds otherwise.
        if ((c.verb == "records-wait" && !c.args.empty() && (!ToFloat(c.args[0], seconds) || seconds <= 0)) ||
            (c.verb == "expect-world-rank" && c.args.size() == 3 &&
             (!ToFloat(c.args[2], seconds) || seconds <= 0))) {
            error = where + c.verb + ": the time to wait is a number of seconds above 0";
            return false;
        }
        if ((c.verb == "records-fetch" || c.verb == "expect-world-rank") && !IsBoardName(c.args[0])) {
            error = where + c.verb + " needs a board: levels, stars, medals or a level C-L";
            return false;
        }
        if (c.verb == "expect-world-rank" && (!ToInt(c.args[1], rank) || rank < 0)) {
            error = where + "expect-world-rank needs a rank, 1 or more (0: not ranked)";
            return false;
        }
        // levels, stars and medals are valid board names too, so the dash is what tells a single
        // level from them.
        if (c.verb == "race-record" &&
            (!IsBoardName(c.args[0]) || c.args[0].find('-') == std::string::npos)) {
            error = where + "race-record needs a level C-L";
            return false;
        }
        // Only the type is checked here. The expected value is parsed in Execute, where a bad
        // number fails the running script.
        if (c.verb == "expect-pref" && c.args[0] != "int" && c.args[0] != "float" && c.args[0] != "string") {
            error = where + "expect-pref needs a type: int, float or string";
            return false;
        }
        m_commands.push_back(std::move(c));
    }
    return true;
}

void ScriptRunner::Fail(const Command& c, const std::string& message) {
    m_failed = true;
    m_exitCode = 1;
    // A message of several lines (expect-layout's problems) keeps its line breaks; each line is
    // escaped on its own.
    const std::string whole = m_name + ":" + std::to_string(c.line) + ": " + message;
    m_failure.clear();
    // Walks the message one line at a time: for a\nb the first pass takes a and the second b. The
    // clamp to the size turns a missing line break into the end of the text, and from then moves
    // past the size, which ends the loop.
    for (size_t from = 0; from <= whole.size();) {
        const size_t end = std::min(whole.find('\n', from), whole.size());
        if (from > 0)
            m_failure += '\n';
        m_failure += Escaped(std::string_view(whole).substr(from, end - from));
        from = end + 1;
    }
    std::cerr << "script failed: " << m_failure << "\n";
    Debug::Log("script failed: " + m_failure);
    // Moving m_next to the end and clearing the waits leaves nothing for a later Step to run if
    // the engine still gives it a frame before it quits.
    m_next = m_commands.size();
    m_waitFrames = 0;
    m_waitSeconds = 0;
    Engine::Current()->RequestQuit();
}

void ScriptRunner::Step() {
    // A tap is pressed in one step and released at the start of the next, so the key is down for
    // the frame between them. This comes before the returns below, which would otherwise hold the
    // key through a drag or a wait.
    for (int k : m_tapped)
        Input::ReleaseKey(static_cast<KeyCode>(k));
    m_tapped.clear();
    // No command runs while the pointer is still dragging. On the drag's last step StepDrag
    // returns false, and the script goes on in that same step.
    if (StepDrag())
        return;
    if (m_until.active) {
        // The condition is tested before the deadline, so an answer that arrives just as the time
        // runs out still counts.
        if (!m_until.done()) {
            if (RealSeconds() < m_until.deadline) {
                // Frames go on while the network answers; no need to spin flat out meanwhile.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return;
            }
            // The command is copied and the reason worked out before m_until is reset, because
            // both live inside it.
            const Command c = m_until.command;
            const std::string why = m_until.why ? m_until.why() : "it did not happen in time";
            m_until = {};
            Fail(c, why);
            return;
        }
        m_until = {};
    }
    // The count drops by one each step and the script goes on in the step that brings it to 0:
    // after wait 3, the next two steps return here and the third runs the following command.
    if (m_waitFrames > 0 && --m_waitFrames > 0)
        return;
    if (m_waitSeconds > 0) {
        m_waitSeconds -= Time::unscaledDeltaTime();
        // The small tolerance keeps a rounding remainder from costing one more frame. At 1/60 s a
        // frame, wait 0.5s is used up on the 30th step.
        if (m_waitSeconds > 1e-9)
            return;
        m_waitSeconds = 0;
    }
    // Reached only once the wait of a fast-forward is over, and before the next command, so a
    // screenshot after it has drawing switched on again.
    if (m_undrawn) {
        Engine::Current()->SetDrawing(true);
        m_undrawn = false;
    }
    while (m_next < m_commands.size() && !m_failed) {
        // m_next moves on before the command runs, so a command that returns false to wait is not
        // run a second time when the wait ends.
        const Command& c = m_commands[m_next++];
        if (!Execute(c))
            return;
    }
    // A script that ends in a wait or a drag does not get here in the step that starts it, since
    // Execute returned false. It gets here in a later step, when that has finished.
    if (m_next >= m_commands.size() && !m_failed && m_waitFrames <= 0 && m_waitSeconds <= 0)
        Engine::Current()->RequestQuit();
}

bool ScriptRunner::StepDrag() {
    // True means the pointer is still held and the script must wait; false means there is no drag
    // or it has just ended.
    if (!m_drag.active)
        return false;
    UIModule* ui = Engine::Current()->FindModule<UIModule>();
    if (!ui) {
        m_drag.active = false;
        return false;
    }
    ++m_drag.done;
    // The position is worked out from the start point each time, so rounding does not add up and
    // the last move lands on the full distance. A drag of 100 pixels in 4 frames goes to 25, 50,
    // 75 and 100, and is released there.
    const float t = static_cast<float>(m_drag.done) / static_cast<float>(m_drag.frames);
    const Vector2 at{m_drag.fromX + m_drag.byX * t, m_drag.fromY + m_drag.byY * t};
    ui->Move(at);
    if (m_drag.done < m_drag.frames)
        return true;
    ui->Release(at);
    m_drag.active = false;
    return false;
}

bool ScriptRunner::Execute(const Command& c) {
    const auto& a = c.args;
    if (c.verb == "load") {
        int index = -1;
        // A whole number is taken as a build index and anything else as a scene name. The range
        // check below then serves both.
        if (!ToInt(a[0], index))
            index = SceneManager::GetBuildIndexByName(a[0]);
        if (index < 0 || index >= SceneManager::sceneCountInBuildSettings()) {
            Fail(c, "no scene '" + a[0] + "' in the build");
            return false;
        }
        SceneManager::LoadScene(index);
        return true;
    }
    if (c.verb == "keydown" || c.verb == "keyup" || c.verb == "tap") {
        KeyCode key{};
        // The result is not tested because ParseText has already refused unknown keys.
        ParseKeyCode(a[0], &key);
        if (c.verb == "keyup") {
            Input::ReleaseKey(key);
        } else {
            Input::PressKey(key);
            if (c.verb == "tap")
                m_tapped.push_back(static_cast<int>(key));
        }
        return true;
    }
    if (c.verb == "axis") {
        float v = 0;
        if (!ToFloat(a[1], v)) {
            Fail(c, "axis needs a value between -1 and 1");
            return false;
        }
        Input::SetAnalogAxis(a[0], v);
        return true;
    }
    if (c.verb == "wait" || c.verb == "fast-forward") {
        // fast-forward waits the same with the draw step off; the frame after it draws again.
        if (c.verb == "fast-forward") {
            // m_undrawn records that drawing was switched off here, so Step knows to switch it on
            // again after the wait.
            Engine::Current()->SetDrawing(false);
            m_undrawn = true;
        }
        const std::string& w = a[0];
        if (w.back() == 's') {
            float s = 0;
            ToFloat(w.substr(0, w.size() - 1), s);
            m_waitSeconds = s;
        } else {
            ToInt(w, m_waitFrames);
        }
        // wait 0 has nothing to wait for, so the next command runs in the same step.
        return m_waitFrames <= 0 && m_waitSeconds <= 0;
    }
    if (c.verb == "expect-pref") {
        const std::string& type = a[0];
        const std::string& key = a[1];
        // Asked separately because the getters below return 0 or an empty string for a missing
        // key, which could pass as the expected value.
        if (!PlayerPrefs::HasKey(key)) {
            Fail(c, "expected " + type + " preference '" + key + "', but it is not set");
            return false;
        }
        // The value is everything after the key, so strings may hold spaces.
        std::string expected = Trim(c.rest.substr(c.rest.find(key, type.size()) + key.size()));
        expected = Unquote(expected);
        if (type == "int") {
            int want = 0;
            const int got = PlayerPrefs::GetInt(key, 0);
            if (!ToInt(expected, want)) {
                Fail(c, "expect-pref int needs a whole number, got '" + expected + "'");
                return false;
            }
            if (got != want) {
                Fail(c, "expected int preference '" + key + "' = " + expected + ", found " +
                            std::to_string(got));
                return false;
            }
        } else if (type == "float") {
            float want = 0;
            const float got = PlayerPrefs::GetFloat(key, 0);
            if (!ToFloat(expected, want)) {
                Fail(c, "expect-pref float needs a number, got '" + expected + "'");
                return false;
            }
            // The tolerance is 0.0001 up to a size of 1 and grows with the expected value above
            // that: for 250 it is 0.025. Floats of that size cannot be compared by a fixed small
            // step.
            if (std::fabs(got - want) > 1e-4f * std::max(1.0f, std::fabs(want))) {
                Fail(c, "expected float preference '" + key + "' = " + expected + ", found " +
                            std::to_string(got));
                return false;
            }
        } else {
            const std::string got = PlayerPrefs::GetString(key, "");
            if (got != expected) {
                Fail(c, "expected string preference '" + key + "' = \"" + expected + "\", found \"" + got +
                            "\"");
                return false;
            }
        }
        return true;
    }
    if (c.verb == "expect-no-pref") {
        if (PlayerPrefs::HasKey(a[0])) {
            Fail(c, "expected no preference '" + a[0] + "', but it is set");
            return false;
        }
        return true;
    }
    if (c.verb == "expect-log") {
        const std::string text = Unquote(c.rest);
        // Looks at the log as it stands now and does not wait for the line, so a script puts a
        // wait before it when the line comes later.
        if (!Debug::HasLineContaining(text)) {
            Fail(c, "no log line so far contains \"" + text + "\"");
            return false;
        }
        return true;
    }
    if (c.verb == "expect-scene") {
        Scene* s = SceneManager::GetActiveScene();
        const std::string name = s ? s->name() : std::string();
        if (name != a[0]) {
            Fail(c, "expected the active scene '" + a[0] + "', found '" + name + "'");
            return false;
        }
        return true;
    }
    if (c.verb == "screenshot") {
        // This text is the reason when the screenshot callback was not set. RunGame sets it only
        // when there is a renderer.
        std::string error = "this run has no renderer (use --offscreen or a window)";
        if (!screenshot || !screenshot(a[0], error)) {
            Fail(c, "screenshot " + a[0] + ": " + error);
            return false;
        }
        return true;
    }
    if (c.verb == "click") {
        UIModule* ui = Engine::Current()->FindModule<UIModule>();
        if (!ui) {
            Fail(c, "click " + a[0] + ": this run has no UI module");
            return false;
        }
        if (!ui->ClickPath(a[0])) {
            // The UI said why in the log ("UI: cannot click 'PATH': ..."); repeat it here.
            std::string why = "cannot click '" + a[0] + "'";
            const std::vector<std::string> lines = Debug::Lines();
            // Searched from the newest line back, so an earlier failed click on the same path does
            // not supply its reason.
            for (auto it = lines.rbegin(); it != lines.rend(); ++it)
                if (it->starts_with("UI: cannot click '" + a[0] + "'")) {
                    // Drops the four characters of "UI: " in front of the reason.
                    why = it->substr(4);
                    break;
                }
            Fail(c, why);
            return false;
        }
        return true;
    }
    if (c.verb == "expect-active" || c.verb == "expect-inactive") {
        const bool wantActive = c.verb == "expect-active";
        GameObject* go = UIModule::FindObject(a[0]);
        // A missing object fails expect-inactive as well, so a mistyped path cannot pass as an
        // inactive object.
        if (!go) {
            Fail(c, "no object '" + a[0] + "' in the loaded scenes");
            return false;
        }
        if (go->activeInHierarchy() != wantActive) {
            Fail(c, "expected '" + a[0] + "' to be " + (wantActive ? "active" : "inactive") + ", but it is " +
                        (wantActive ? "inactive" : "active"));
            return false;
        }
        return true;
    }
    if (c.verb == "expect-text" || c.verb == "expect-text-part") {
        GameObject* go = UIModule::FindObject(a[0]);
        const Text* text = go ? go->GetComponent<Text>() : nullptr;
        if (!text) {
            Fail(c, go ? "'" + a[0] + "' has no Text" : "no object '" + a[0] + "' in the loaded scenes");
            return false;
        }
        // The text is everything after the path, so it may hold spaces; quotes keep outer ones.
        const std::string expected = Unquote(Trim(c.rest.substr(c.rest.find(a[0]) + a[0].size())));
        const bool whole = c.verb == "expect-text";
        // expect-text wants the whole text and expect-text-part any piece of it. With only a path,
        // expect-text expects an empty text.
        if (whole ? text->text != expected : text->text.find(expected) == std::string::npos) {
            Fail(c, "expected the text of '" + a[0] + (whole ? "' to be \"" : "' to contain \"") + expected +
                        "\", found \"" + text->text + "\"");
            return false;
        }
        return true;
    }
    if (c.verb == "expect-layout") {
        UIModule* ui = Engine::Current()->FindModule<UIModule>();
        if (!ui) {
            Fail(c, "expect-layout needs the UI");
            return false;
        }
        const std::vector<LayoutProblem> problems = LayoutInspector().Inspect(*ui);
        if (problems.empty())
            return true;
        // The screen size goes into the message because the same layout can pass at one --size and
        // fail at another.
        std::string why = "the layout has " + std::to_string(problems.size()) + " problem(s) at " +
                          std::to_string(Screen::width()) + "x" + std::to_string(Screen::height()) + ":";
        for (const LayoutProblem& p : problems)
            why += "\n  " + LayoutInspector::Describe(p);
        Fail(c, why);
        return false;
    }
    if (c.verb == "drag" || c.verb == "swipe") {
        UIModule* ui = Engine::Current()->FindModule<UIModule>();
        GameObject* go = UIModule::FindObject(a[0]);
        const RectTransform* rt = go ? go->GetComponent<RectTransform>() : nullptr;
        // The message below tests the same conditions in the same order, so it names the first one
        // that failed.
        if (!ui || !go || !go->activeInHierarchy() || !rt || !rt->canvas()) {
            Fail(c, c.verb + " " + a[0] + ": " +
                        (!ui                        ? "this run has no UI module"
                         : !go                      ? "no such object"
                         : !go->activeInHierarchy() ? "it is inactive"
                                                    : "it is not a UI object under a canvas"));
            return false;
        }
        // A swipe is a fast drag: four frames, straight across.
        float dx = 0, dy = 0;
        int frames = 4;
        ToFloat(a[1], dx);
        if (c.verb == "drag") {
            ToFloat(a[2], dy);
            ToInt(a[3], frames);
        }
        const Vector2 centre = rt->screenRect().center();
        // The drag starts at the object's centre with no moves done. The press happens now and the
        // first move in the next step; returning false holds the following commands until the
        // release.
        m_drag = Drag{true, centre.x, centre.y, dx, dy, frames, 0};
        ui->Press(centre);
        return false;
    }
    if (c.verb == "focus-lost") {
        Input::LoseFocus();
        return true;
    }
    if (c.verb == "log") {
        Debug::Log(c.rest);
        return true;
    }
    if (c.verb == "drop") {
        // A file dropped onto the window, as the desktop sends it.
        Input::DropFile(c.rest);
        return true;
    }
    if (c.verb == "type") {
        // Text as the keyboard's text input delivers it; quotes keep outer spaces.
        Input::TypeText(Unquote(c.rest));
        return true;
    }
    if (c.verb == "post") {
        // A bus event with no payload, as the game's own posters send it (pictures of the
        // results screen, tests of listeners).
        OrnEvents::Instance().PostEvent(a[0]);
        return true;
    }
    if (c.verb.starts_with("records-") || c.verb == "expect-world-rank" || c.verb == "race-record")
        return ExecuteRecords(c);
    if (c.verb == "quit") {
        int code = 0;
        if (!a.empty() && !ToInt(a[0], code)) {
            Fail(c, "quit takes an exit code");
            return false;
        }
        // The code is kept for RunGame to return. Moving m_next to the end drops any commands
        // after quit.
        m_exitCode = code;
        m_next = m_commands.size();
        Engine::Current()->RequestQuit();
        return false;
    }
    return true;
}

bool ScriptRunner::ExecuteRecords(const Command& c) {
    const auto& a = c.args;
    OrnRecords* records = OrnRecords::Instance();
    // Checked before the verbs below use records, so they need no null test of their own.
    if (!records || !records->online()) {
        Fail(c, c.verb + ": online records are off (start the game with --server URL)");
        return false;
    }
    auto waitUntil = [&](double seconds, std::function<bool()> done, std::function<std::string()> why) {
        // The command and both functions outlive this call, as Step uses them in later frames.
        // That is why the functions passed in capture their local values by copy and not by
        // reference.
        m_until = {true, c, RealSeconds() + seconds, std::move(done), std::move(why)};
        return false; // the rest of the script waits
    };
    if (c.verb == "records-wait") {
        float seconds = 30;
        if (!a.empty())
            ToFloat(a[0], seconds);
        return waitUntil(
            seconds, [records] { return records->Idle(); },
            [seconds] {
                return "the records server had not answered after " + std::to_string(seconds) + " s";
            });
    }
    if (c.verb == "records-fetch") {
        const std::string board = a[0];
        records->FetchBoard(board);
        // The wait ends on any state but Loading, so a fetch that failed also lets the script go
        // on; records-fetch does not check the outcome.
        return waitUntil(
            30, [records, board] { return records->Board(board).state != OrnRecords::State::Loading; },
            [board] { return "the world board " + board + " had not come after 30 s"; });
    }
    if (c.verb == "expect-world-rank") {
        const std::string board = a[0];
        int want = 0;
        ToInt(a[1], want);
        float seconds = 30;
        if (a.size() == 3)
            ToFloat(a[2], seconds);
        // Verification takes a moment: ask again every quarter second until the rank shows.
        auto last = std::make_shared<double>(RealSeconds());
        records->FetchBoard(board);
        // Gives 0 both for a player without a rank and for a board that is not ready. The wait
        // below therefore tests for Ready as well, or expecting 0 would pass before the board had
        // come.
        auto rankNow = [records, board]() -> int {
            const OrnRecords::BoardState& b = records->Board(board);
            return b.state == OrnRecords::State::Ready && b.board.you ? b.board.you->rank : 0;
        };
        return waitUntil(
            seconds,
            [records, board, want, last, rankNow] {
                const OrnRecords::BoardState& b = records->Board(board);
                // While a request is under way no second one is started, however long the answer
                // takes.
                if (b.state == OrnRecords::State::Loading)
                    return false;
                if (b.state == OrnRecords::State::Ready && rankNow() == want)
                    return true;
                // last is shared through a pointer, so the time of the latest request survives
                // from one step to the next even if the function object is copied.
                if (RealSeconds() - *last > 0.25) {
                    *last = RealSeconds();
                    records->FetchBoard(board);
                }
                return false;
            },
            [records, board, want, rankNow] {
                const OrnRecords::BoardState& b = records->Board(board);
                return "expected the player's world rank on " + board + " to be " + std::to_string(want) +
                       ", found " +
                       (b.state == OrnRecords::State::Failed ? "no board (" + b.error + ")"
                                                             : std::to_string(rankNow()));
            });
    }
    if (c.verb == "race-record") {
        const size_t dash = a[0].find('-');
        int ch = 0, lv = 0;
        // The parse results are not tested because IsBoardName accepted this level when the script
        // was loaded.
        ToInt(a[0].substr(0, dash), ch);
        ToInt(a[0].substr(dash + 1), lv);
        records->RaceTheRecord(ch, lv);
        return waitUntil(
            30,
            [this, records] {
                // A deadline of 0 lies in the past, so Step sees it right after this function
                // returns false and fails in the same step with the reason below, instead of
                // waiting out the 30 seconds.
                if (records->raceRecordState() == OrnRecords::State::Failed)
                    m_until.deadline = 0; // no use waiting: fail with the reason
                return records->raceRecordState() == OrnRecords::State::Ready;
            },
            [records] {
                return records->raceRecordState() == OrnRecords::State::Failed
                           ? "the world record cannot be raced: " + records->raceRecordError()
                           : std::string("the world record's replay had not come after 30 s");
            });
    }
    return true;
}
