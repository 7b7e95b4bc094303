#include "app/ScriptRunner.h"

#include "foundation/OrnEvents.h"

#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Utf8.h"
#include "platform/input/Input.h"
#include "platform/input/KeyCode.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIModule.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {
std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

bool ToInt(const std::string& s, int& v) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size();
}

bool ToFloat(const std::string& s, float& v) {
    char* end = nullptr;
    v = std::strtof(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(v);
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return {};
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Strips one pair of surrounding double quotes, so expect-log "a  b" keeps inner spaces.
std::string Unquote(const std::string& s) {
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
};
} // namespace

// Text from a script goes back to the terminal in messages: control bytes and bytes that are
// not UTF-8 are shown as \xNN, so junk in a file cannot garble or drive the terminal.
std::string ScriptRunner::Escaped(std::string_view text) {
    return Utf8::Escaped(text, true);
}

bool ScriptRunner::Load(const std::string& path, std::string& error) {
    // A folder reads as nothing and a FIFO blocks for ever: only a plain file is a script.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        error = Escaped(path) + ": cannot be read";
        return false;
    }
    if (std::filesystem::is_directory(status)) {
        error = Escaped(path) + ": is a folder, not a script file";
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = Escaped(path) + ": is not a regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = Escaped(path) + ": cannot be read";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return LoadText(ss.str(), path, error);
}

bool ScriptRunner::LoadText(const std::string& text, const std::string& name, std::string& error) {
    if (ParseText(text, name, error))
        return true;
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
        ++line;
        std::string s = Trim(raw);
        if (s.empty() || s.front() == '#')
            continue;
        Command c;
        c.line = line;
        const size_t sp = s.find_first_of(" \t");
        c.verb = s.substr(0, sp);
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
        if (n < verb->minArgs || (verb->maxArgs >= 0 && n > verb->maxArgs)) {
            error = where + "wrong number of arguments for '" + c.verb + "'";
            return false;
        }
        KeyCode key;
        if ((c.verb == "keydown" || c.verb == "keyup" || c.verb == "tap") && !ParseKeyCode(c.args[0], &key)) {
            error = where + "unknown key '" + c.args[0] + "'";
            return false;
        }
        if (c.verb == "wait") {
            std::string a = c.args[0];
            int frames = 0;
            float seconds = 0;
            const bool ok = (a.size() > 1 && a.back() == 's' && ToFloat(a.substr(0, a.size() - 1), seconds) &&
                             seconds >= 0) ||
                            (ToInt(a, frames) && frames >= 0);
            if (!ok) {
                error = where + "wait needs a number of frames (wait 30) or seconds (wait 1.5s)";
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
    m_failure = Escaped(m_name + ":" + std::to_string(c.line) + ": " + message);
    std::cerr << "script failed: " << m_failure << "\n";
    Debug::Log("script failed: " + m_failure);
    m_next = m_commands.size();
    m_waitFrames = 0;
    m_waitSeconds = 0;
    Engine::Current()->RequestQuit();
}

void ScriptRunner::Step() {
    for (int k : m_tapped)
        Input::ReleaseKey(static_cast<KeyCode>(k));
    m_tapped.clear();
    if (StepDrag())
        return;
    if (m_waitFrames > 0 && --m_waitFrames > 0)
        return;
    if (m_waitSeconds > 0) {
        m_waitSeconds -= Time::unscaledDeltaTime();
        if (m_waitSeconds > 1e-9)
            return;
        m_waitSeconds = 0;
    }
    while (m_next < m_commands.size() && !m_failed) {
        const Command& c = m_commands[m_next++];
        if (!Execute(c))
            return;
    }
    if (m_next >= m_commands.size() && !m_failed && m_waitFrames <= 0 && m_waitSeconds <= 0)
        Engine::Current()->RequestQuit();
}

bool ScriptRunner::StepDrag() {
    if (!m_drag.active)
        return false;
    UIModule* ui = Engine::Current()->FindModule<UIModule>();
    if (!ui) {
        m_drag.active = false;
        return false;
    }
    ++m_drag.done;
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
    if (c.verb == "wait") {
        const std::string& w = a[0];
        if (w.back() == 's') {
            float s = 0;
            ToFloat(w.substr(0, w.size() - 1), s);
            m_waitSeconds = s;
        } else {
            ToInt(w, m_waitFrames);
        }
        return m_waitFrames <= 0 && m_waitSeconds <= 0;
    }
    if (c.verb == "expect-pref") {
        const std::string& type = a[0];
        const std::string& key = a[1];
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
            for (auto it = lines.rbegin(); it != lines.rend(); ++it)
                if (it->starts_with("UI: cannot click '" + a[0] + "'")) {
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
        if (whole ? text->text != expected : text->text.find(expected) == std::string::npos) {
            Fail(c, "expected the text of '" + a[0] + (whole ? "' to be \"" : "' to contain \"") + expected +
                        "\", found \"" + text->text + "\"");
            return false;
        }
        return true;
    }
    if (c.verb == "drag" || c.verb == "swipe") {
        UIModule* ui = Engine::Current()->FindModule<UIModule>();
        GameObject* go = UIModule::FindObject(a[0]);
        const RectTransform* rt = go ? go->GetComponent<RectTransform>() : nullptr;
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
    if (c.verb == "quit") {
        int code = 0;
        if (!a.empty() && !ToInt(a[0], code)) {
            Fail(c, "quit takes an exit code");
            return false;
        }
        m_exitCode = code;
        m_next = m_commands.size();
        Engine::Current()->RequestQuit();
        return false;
    }
    return true;
}
