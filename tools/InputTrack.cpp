/*
 * Turns a race's inputs into run-length text and back. When recording, values pass through
 * Quantize, Add folds them into runs, and SaveFile writes what ToText builds. When playing back,
 * LoadFile hands the file's text to Parse, and At looks a frame up in the resulting runs. Add
 * stores values as given, so quantize them first: Parse refuses anything that is not a multiple of
 * 1/8.
 */
#include "tools/InputTrack.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/OutsideFile.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace {
constexpr int kMaxFrames = 60 * 60 * 30; // half an hour of race: far beyond any level

// Leaves out untouched on failure. The range test is written as a negated "inside" so that NaN,
// which from_chars accepts, fails it too.
bool ParseValue(std::string_view word, float& out) {
    // Only multiples of 1/8 are written; anything else is a damaged file.
    double v = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size() || !(v >= -1.0 && v <= 1.0))
        return false;
    // 0.375 * 8 is 3 and passes; 0.3 * 8 is 2.4, which lies 0.4 from the nearest whole number and
    // is refused.
    if (std::fabs(v * 8.0 - std::round(v * 8.0)) > 1e-9)
        return false;
    out = static_cast<float>(v);
    return true;
}

// The views point into the caller's text, so that must outlive them. Counting '\r' as a blank lets
// files with Windows line ends parse.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word must be a number. "12x" returns false but has already put 12 in out, so don't use
// out after a failure.
bool ParseInt(std::string_view word, int& out) {
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size();
}
} // namespace

float InputTrack::Quantize(float value) {
    if (!std::isfinite(value))
        return 0.0f;
    const float clamped = std::fmax(-1.0f, std::fmin(1.0f, value));
    // 0.3 becomes 2.4, then 2, then 0.25. Halves round away from zero: 0.0625 gives 0.125.
    return std::round(clamped * 8.0f) / 8.0f;
}

void InputTrack::Add(float throttle, float pitch) {
    if (!runs.empty() && runs.back().throttle == throttle && runs.back().pitch == pitch) {
        ++runs.back().frames;
        return;
    }
    runs.push_back({1, throttle, pitch});
}

int InputTrack::FrameCount() const {
    int n = 0;
    for (const InputRun& r : runs)
        n += r.frames;
    return n;
}

// Walks the runs, taking each one's length off frame. With runs of 3 and 2 frames, frame 4 becomes
// 1 after the first run and so falls in the second.
InputRun InputTrack::At(int frame) const {
    for (const InputRun& r : runs) {
        if (frame < r.frames)
            return {1, r.throttle, r.pitch};
        frame -= r.frames;
    }
    return {1, 0.0f, 0.0f};
}

// The comment must be a single line, since only its start gets the '#'; a second line would be
// read back as data.
std::string InputTrack::ToText(const std::string& comment) const {
    std::ostringstream out;
    out << "ghostridge-inputs 1\n";
    if (!comment.empty())
        out << "# " << comment << "\n";
    out << "car " << carId << "\n";
    for (const InputRun& r : runs)
        out << r.frames << ' ' << r.throttle << ' ' << r.pitch << '\n';
    return out.str();
}

bool InputTrack::Parse(std::string_view text, std::string& error) {
    runs.clear();
    carId = 6;
    bool header = false;
    int lineNumber = 0;
    long total = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNumber) + ": " + what;
        runs.clear();
        return false;
    };
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // The npos check ends the loop: npos + 1 wraps to 0, so without it a last line with no
        // newline would be read again forever.
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        ++lineNumber;
        if (const size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        const auto words = Words(line);
        if (words.empty())
            continue;
        if (!header) {
            if (words.size() != 2 || words[0] != "ghostridge-inputs" || words[1] != "1")
                return fail("expected the header \"ghostridge-inputs 1\"");
            header = true;
            continue;
        }
        // A car line may stand anywhere after the header, and the last one wins.
        if (words[0] == "car") {
            if (words.size() != 2 || !ParseInt(words[1], carId) || carId < 1)
                return fail("expected \"car N\" with N a car number");
            continue;
        }
        InputRun r;
        if (words.size() != 3 || !ParseInt(words[0], r.frames) || r.frames < 1)
            return fail("expected \"FRAMES THROTTLE PITCH\" with FRAMES at least 1");
        if (!ParseValue(words[1], r.throttle) || !ParseValue(words[2], r.pitch))
            return fail("expected values that are multiples of 1/8 between -1 and 1");
        // Checked before the run is stored, which keeps a parsed track's FrameCount at or below
        // kMaxFrames.
        total += r.frames;
        if (total > kMaxFrames)
            return fail("more frames than any race lasts");
        runs.push_back(r);
    }
    if (!header)
        return fail("empty: expected the header \"ghostridge-inputs 1\"");
    error.clear();
    return true;
}

bool InputTrack::LoadFile(const std::string& path, std::string& error) {
    std::string text;
    std::string why;
    if (OutsideFile::Read(path, OutsideFile::kScriptBytes, &text, &why) != OutsideFile::Status::Ok) {
        error = path + ": cannot be read (" + why + ")";
        // Matches a failed Parse, so no earlier track's runs remain after either kind of failure.
        runs.clear();
        return false;
    }
    if (!Parse(text, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool InputTrack::SaveFile(const std::string& path, const std::string& comment, std::string& error) const {
    return AtomicFile::Write(path, ToText(comment), &error);
}
