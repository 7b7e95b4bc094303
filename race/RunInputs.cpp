/*
 * Collects a run's inputs step by step as run-length spans, hands them back by step number, and
 * carries them to disk and back as JSON. The spans and the total in m_steps grow together: At()
 * uses the total as its bound, and Parse() compares it with the count stored in the file. Loading
 * goes from LoadFile() through Parse() to ParseSpans(), and a failure at any of these stages
 * leaves no spans behind, with the reason in error.
 */
#include "race/RunInputs.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/OutsideFile.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {
// Far more than the text of the longest run can take: [60000,-0.123456789,-0.123456789,1] a step.
constexpr std::size_t kMaxFileBytes = 4u * 1024 * 1024;

// The shortest text that reads back as exactly this float, also through a reader that takes
// every number as a double first (as JSON readers do).
void AppendFloat(std::string& out, float v) {
    if (v == 0.0f && std::signbit(v)) {
        out += "-0.0"; // "-0" would read back as the integer 0
        return;
    }
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    *r.ptr = '\0';
    // Checks the text the way a JSON reader will take it, to double first and then to float.
    // strtod needs the terminating zero set above.
    if (static_cast<float>(std::strtod(buf, nullptr)) != v) {
        // Rounding twice (text to double to float) can land on the other neighbour: the
        // double's own shortest text is exact.
        r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v));
        *r.ptr = '\0';
    }
    out.append(buf, r.ptr);
}

bool ReadUnit(const nlohmann::json& v, float& out) {
    if (!v.is_number())
        return false;
    // The range is tested on the double, before narrowing: 1.00000001 is refused although it would
    // round to 1.0f.
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < -1.0 || d > 1.0)
        return false;
    out = static_cast<float>(d);
    return true;
}
} // namespace

// The cursor goes back to the start with the spans, since it would otherwise point into spans that
// are gone. The car and physics numbers stay as they are.
void RunInputs::Clear() {
    spans.clear();
    m_steps = 0;
    m_cursorSpan = 0;
    m_cursorStart = 0;
}

// Only the last span grows or a new one follows it, so a cursor left by At() stays valid while
// recording goes on.
void RunInputs::Add(const StepInput& input) {
    if (!spans.empty() && spans.back().input == input)
        ++spans.back().steps;
    else
        spans.push_back({1, input});
    ++m_steps;
}

// m_cursorStart is the number of steps in all spans before m_cursorSpan. Asking for steps in
// rising order therefore walks the spans once in total, while a step before the cursor's span
// starts the walk again from the first. The cursor moves even though the method is const, so two
// threads must not call it on one object at the same time.
StepInput RunInputs::At(int step) const {
    if (step < 0 || step >= m_steps)
        return {};
    if (m_cursorSpan >= spans.size() || step < m_cursorStart) {
        m_cursorSpan = 0;
        m_cursorStart = 0;
    }
    // With spans of 24 and 12 steps, step 30 passes the first (30 >= 24), moves the start to 24
    // and stops in the second, as 30 < 36.
    while (m_cursorSpan < spans.size() && step >= m_cursorStart + spans[m_cursorSpan].steps) {
        m_cursorStart += spans[m_cursorSpan].steps;
        ++m_cursorSpan;
    }
    return m_cursorSpan < spans.size() ? spans[m_cursorSpan].input : StepInput{};
}

// Spans of 24 steps at full throttle and 12 more with pitch 0.25 come out as
// [[24,1,0,0],[12,1,0.25,0]].
std::string RunInputs::SpansJson() const {
    std::string out = "[";
    out.reserve(spans.size() * 16 + 2);
    for (size_t i = 0; i < spans.size(); ++i) {
        const InputSpan& s = spans[i];
        if (i > 0)
            out += ',';
        out += '[';
        out += std::to_string(s.steps);
        out += ',';
        AppendFloat(out, s.input.throttle);
        out += ',';
        AppendFloat(out, s.input.pitch);
        out += s.input.brake ? ",1]" : ",0]";
    }
    out += ']';
    return out;
}

std::string RunInputs::ToJson() const {
    return "{\"version\":" + std::to_string(kVersion) + ",\"physics\":" + std::to_string(physics) +
           ",\"car\":" + std::to_string(car) + ",\"steps\":" + std::to_string(m_steps) +
           ",\"inputs\":" + SpansJson() + "}\n";
}

bool RunInputs::ParseSpans(std::string_view json, int maxSteps, std::string& error) {
    const nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded()) {
        Clear();
        error = "the inputs are not JSON";
        return false;
    }
    return ParseSpans(doc, maxSteps, error);
}

// Spans are kept as they are given: neighbours with equal inputs are not joined, and an empty
// array is accepted as a run of no steps.
bool RunInputs::ParseSpans(const nlohmann::json& doc, int maxSteps, std::string& error) {
    Clear();
    auto fail = [&](const std::string& why) {
        Clear();
        error = why;
        return false;
    };
    if (!doc.is_array())
        return fail("inputs: expected an array of [steps, throttle, pitch, brake]");
    if (maxSteps > kMaxSteps)
        maxSteps = kMaxSteps;
    // A span holds at least one step, so more spans than steps can never be valid: refuse them
    // before building anything.
    if (doc.size() > static_cast<size_t>(maxSteps))
        return fail("inputs: more than " + std::to_string(maxSteps) + " steps");
    spans.reserve(doc.size());
    for (size_t i = 0; i < doc.size(); ++i) {
        const nlohmann::json& e = doc[i];
        const std::string where = "inputs[" + std::to_string(i) + "]";
        if (!e.is_array() || e.size() != 4)
            return fail(where + ": expected [steps, throttle, pitch, brake]");
        // Compared as 64-bit before the cast to int, where 4294967297 could otherwise pass as 1.
        if (!e[0].is_number_integer() || e[0].get<int64_t>() < 1 || e[0].get<int64_t>() > maxSteps)
            return fail(where + "[0]: expected a whole number of steps from 1 to " +
                        std::to_string(maxSteps));
        InputSpan s;
        s.steps = static_cast<int>(e[0].get<int64_t>());
        if (!ReadUnit(e[1], s.input.throttle))
            return fail(where + "[1]: expected a throttle from -1 to 1");
        if (!ReadUnit(e[2], s.input.pitch))
            return fail(where + "[2]: expected a pitch from -1 to 1");
        if (e[3].is_boolean())
            s.input.brake = e[3].get<bool>();
        else if (e[3].is_number_integer() && (e[3].get<int64_t>() == 0 || e[3].get<int64_t>() == 1))
            s.input.brake = e[3].get<int64_t>() == 1;
        else
            return fail(where + "[3]: expected a brake of 0 or 1");
        // Written as a subtraction so that the sum cannot overflow; s.steps is at most maxSteps
        // here, so the right side is never negative. With a limit of 100 and 90 steps read, a span
        // of 20 is refused because 90 > 80.
        if (m_steps > maxSteps - s.steps)
            return fail("inputs: more than " + std::to_string(maxSteps) + " steps");
        m_steps += s.steps;
        spans.push_back(s);
    }
    return true;
}

// The physics number only has to be whole; it is stored, not compared with kPhysicsVersion, so a
// caller that cares must compare it.
bool RunInputs::Parse(std::string_view json, std::string& error) {
    const nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    auto fail = [&](const std::string& why) {
        Clear();
        error = why;
        return false;
    };
    if (doc.is_discarded() || !doc.is_object())
        return fail("not a JSON object");
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || version->get<int64_t>() != kVersion)
        return fail("version: expected " + std::to_string(kVersion));
    const auto physicsIt = doc.find("physics");
    const auto carIt = doc.find("car");
    const auto stepsIt = doc.find("steps");
    if (physicsIt == doc.end() || !physicsIt->is_number_integer())
        return fail("physics: expected a whole number");
    if (carIt == doc.end() || !carIt->is_number_integer() || carIt->get<int64_t>() < 0 ||
        carIt->get<int64_t>() > 1000)
        return fail("car: expected a car number");
    const auto spansIt = doc.find("inputs");
    if (spansIt == doc.end())
        return fail("inputs: missing");
    if (!ParseSpans(*spansIt, kMaxSteps, error))
        return false;
    // This has to follow ParseSpans(), which works out m_steps from the spans themselves.
    if (stepsIt == doc.end() || !stepsIt->is_number_integer() || stepsIt->get<int64_t>() != m_steps)
        return fail("steps: expected the sum of the spans' steps, " + std::to_string(m_steps));
    // Set only once everything else has passed, so a failed parse keeps the earlier physics and
    // car numbers although the spans are cleared.
    physics = static_cast<int>(physicsIt->get<int64_t>());
    car = static_cast<int>(carIt->get<int64_t>());
    return true;
}

bool RunInputs::SaveFile(const std::string& path, std::string& error) const {
    return AtomicFile::Write(path, ToJson(), &error);
}

// Cleared before reading, so a file that cannot be read also leaves no spans from an earlier run.
bool RunInputs::LoadFile(const std::string& path, std::string& error) {
    Clear();
    std::string text, why;
    if (OutsideFile::Read(path, kMaxFileBytes, &text, &why) != OutsideFile::Status::Ok) {
        error = path + ": " + why;
        return false;
    }
    if (!Parse(text, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}
