/*
 * Runs the autopilot as a child process and turns its last result line into a best time and a
 * ghost file. Start writes the map to a scratch folder and launches the child, Poll gathers its
 * output each frame, and Finish judges the run once the child has ended. The state decides what
 * each call may do: Poll and Cancel act only while Running, and a new Start cancels a run still
 * going. The scratch folder holds the ghost after success, so it stays until the next Start or the
 * destructor.
 */
#include "tools/editor/EditorCalibration.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Debug.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// The result line the autopilot ends with: "result 1-1 car 6: finish 17.93 s 3 stars, ...".
bool ParseResult(const std::string& output, float& time, int& stars) {
    std::istringstream in(output);
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        if (line.rfind("result ", 0) != 0)
            continue;
        const size_t at = line.find(": finish ");
        if (at == std::string::npos)
            continue;
        float t = 0;
        int n = 0;
        if (std::sscanf(line.c_str() + at, ": finish %f s %d stars", &t, &n) == 2) {
            time = t;
            stars = n;
            found = true;
        }
    }
    return found;
}

// Trailing line ends are dropped first, or output such as "a\nfailed\n" would give an empty line
// instead of "failed".
std::string LastLine(const std::string& output) {
    std::string text = output;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const size_t nl = text.rfind('\n');
    return nl == std::string::npos ? text : text.substr(nl + 1);
}
} // namespace

std::vector<float> EditorCalibration::MedalLimits(float bestTime) {
    // As scripts/gen-levels: bronze 1.9x and silver 1.5x to the nearest second (halves to even),
    // gold 1.2x rounded up, so the proven run itself earns gold.
    const double t = bestTime;
    // A best time of 17.93 s gives 34.07, 26.90 and 21.52, so the limits are 34, 27 and 22. The
    // order is that of grades 1, 2 and 3.
    return {static_cast<float>(std::nearbyint(1.9 * t)), static_cast<float>(std::nearbyint(1.5 * t)),
            static_cast<float>(std::ceil(1.2 * t))};
}

std::string EditorCalibration::FindAutopilot() {
    // A variable that is set is the only place tried: if it names nothing executable the answer is
    // "", with no fall back to the folders below.
    if (const char* env = std::getenv("GHOSTRIDGE_AUTOPILOT"); env && *env)
        return access(env, X_OK) == 0 ? env : "";
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    // For a program /b/game/prog these are /b/game/ghostridge-autopilot, then
    // /b/tools/autopilot/ghostridge-autopilot.
    for (const fs::path& candidate :
         {self.parent_path() / "ghostridge-autopilot",
          self.parent_path().parent_path() / "tools" / "autopilot" / "ghostridge-autopilot"})
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    return {};
}

EditorCalibration::~EditorCalibration() {
    // The child is stopped before its folder goes, since it may still be writing the ghost there.
    m_process.Stop();
    std::error_code ec;
    if (!m_folder.empty())
        fs::remove_all(m_folder, ec);
}

bool EditorCalibration::Start(const std::string& mapText, int chapter, int level, int budgetSeconds) {
    Cancel();
    m_output.clear();
    m_bestTime = 0;
    m_budget = std::clamp(budgetSeconds, 1, 3600);
    const std::string autopilot = FindAutopilot();
    if (autopilot.empty()) {
        m_state = State::Failed;
        m_message = "no autopilot found (ghostridge-autopilot beside the game, or GHOSTRIDGE_AUTOPILOT)";
        return false;
    }
    std::error_code ec;
    if (!m_folder.empty())
        fs::remove_all(m_folder, ec);
    m_folder = (fs::temp_directory_path(ec) / ("ghostridge-calibrate-" + std::to_string(getpid()))).string();
    fs::remove_all(m_folder, ec);
    fs::create_directories(m_folder, ec);
    const std::string map = m_folder + "/map.json";
    m_ghost = m_folder + "/ghost.json";
    std::string error;
    // Each filesystem call above resets ec, so here it tells only whether the folder was created.
    // An empty error text therefore means the folder failed, not the write.
    if (ec || !AtomicFile::Write(map, mapText, &error)) {
        m_state = State::Failed;
        m_message = "the map could not be handed to the autopilot: " + (error.empty() ? ec.message() : error);
        return false;
    }
    const std::vector<std::string> args = {"--level",  std::to_string(chapter) + "-" + std::to_string(level),
                                           "--map",    map,
                                           "--budget", std::to_string(m_budget),
                                           "--ghost",  m_ghost,
                                           "--quiet"};
    if (!m_process.Start(autopilot, args, error)) {
        m_state = State::Failed;
        m_message = "the autopilot did not start: " + error;
        return false;
    }
    m_started = std::chrono::steady_clock::now();
    m_state = State::Running;
    m_message = "calibrating: the autopilot searches for " + std::to_string(m_budget) + " s";
    Debug::Log("editor: calibrating with " + autopilot + " for " + std::to_string(m_budget) + " s");
    return true;
}

float EditorCalibration::elapsedSeconds() const {
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - m_started).count();
}

// A budget of 60 s counts as 62, so 31 s shows 0.5. The cap of 0.99 leaves a full bar to a run
// that succeeded; failed, canceled and idle ones show 0.
float EditorCalibration::progress() const {
    if (m_state != State::Running)
        return m_state == State::Succeeded ? 1.0f : 0.0f;
    // The search takes its budget; the check drive after it a moment more.
    return std::clamp(elapsedSeconds() / (static_cast<float>(m_budget) + 2.0f), 0.0f, 0.99f);
}

// True comes once because Finish always leaves the Running state, and a canceled run never gives
// it.
bool EditorCalibration::Poll() {
    if (m_state != State::Running)
        return false;
    m_output += m_process.ReadAvailable();
    // What it says is a few lines; a runaway one is kept to its end.
    if (m_output.size() > (1u << 20))
        m_output.erase(0, m_output.size() - (1u << 19));
    if (m_process.Running())
        return false;
    // Read once more after the child has ended: its last words, the result line among them, may
    // have come between the first read and its exit.
    m_output += m_process.ReadAvailable();
    Finish();
    return true;
}

void EditorCalibration::Finish() {
    float time = 0;
    int stars = 0;
    const bool parsed = ParseResult(m_output, time, stars);
    std::error_code ec;
    // All of these must hold: a clean exit, a parsed line, three stars, a time above zero and a
    // ghost file on disk. Exit code 1 gets a message of its own below; other failures quote the
    // last line of output.
    if (m_process.exitCode() == 0 && parsed && stars == 3 && time > 0 && fs::is_regular_file(m_ghost, ec)) {
        m_state = State::Succeeded;
        m_bestTime = time;
        char text[160];
        std::snprintf(text, sizeof text, "calibrated: the autopilot finished with three stars in %.2f s",
                      static_cast<double>(time));
        m_message = text;
    } else {
        m_state = State::Failed;
        m_message = m_process.exitCode() == 1
                        ? "calibration found no run that finishes with all three stars (try a longer budget)"
                        : "calibration failed: " + LastLine(m_output);
    }
    Debug::Log("editor: " + m_message);
}

// Without a run this does nothing, so a finished result and its message survive a late cancel.
void EditorCalibration::Cancel() {
    if (m_state != State::Running)
        return;
    m_process.Stop();
    m_state = State::Canceled;
    m_message = "calibration canceled: nothing changed";
}
