/*
 * Checks JSON text in two steps, a flat scan for nesting and then the real parser, and turns the
 * values of the resulting tree into short descriptions or range-checked numbers. The scan has to
 * come first because the tree is walked recursively later on, by Print among others. Parse returns
 * a discarded value for either kind of failure, so the tree itself tells whether it worked and the
 * error string only says why.
 */
#include "platform/core/ContentJson.h"

#include <cmath>

using json = nlohmann::json;

namespace ContentJson {

namespace {
std::string LineColumn(std::string_view text, size_t offset) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// Appends at most `budget` characters of `v`; recursion ends with the budget (every level
// prints at least its bracket).
void Print(const json& v, std::string& out, size_t budget) {
    if (out.size() >= budget)
        return;
    switch (v.type()) {
    case json::value_t::array:
    case json::value_t::object: {
        const bool object = v.is_object();
        out += object ? '{' : '[';
        bool first = true;
        for (auto it = v.begin(); it != v.end() && out.size() < budget; ++it) {
            if (!first)
                out += ',';
            first = false;
            if (object) {
                out += '"';
                // Brackets, commas and quotes are added without a check, so the text may already
                // be past the budget; the min keeps the unsigned subtraction from wrapping.
                out.append(it.key(), 0, budget - std::min(budget, out.size()));
                out += "\":";
            }
            Print(it.value(), out, budget);
        }
        out += object ? '}' : ']';
        return;
    }
    case json::value_t::string: {
        const std::string& s = v.get_ref<const std::string&>();
        out += '"';
        out.append(s, 0, budget - std::min(budget, out.size()));
        out += '"';
        return;
    }
    default:
        out += v.dump();
        return; // a number, a boolean or null: a few characters
    }
}
} // namespace

bool NestsWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skipping the character after a backslash keeps \" from ending the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

json Parse(std::string_view text, std::string* error, int maxDepth) {
    if (!NestsWithin(text, maxDepth)) {
        if (error != nullptr)
            *error = "nested deeper than " + std::to_string(maxDepth) + " levels";
        return json(json::value_t::discarded);
    }
    json tree = json::parse(text.begin(), text.end(), nullptr, false);
    if (tree.is_discarded() && error != nullptr) {
        // Parse again with exceptions on, only to learn where it broke.
        *error = "invalid JSON";
        // The parser counts bytes from 1 and LineColumn from 0, hence the subtraction below.
        try {
            const json again = json::parse(text.begin(), text.end());
            (void)again;
        } catch (const json::parse_error& e) {
            *error = "syntax error at " + LineColumn(text, e.byte > 0 ? e.byte - 1 : 0) + ": " + e.what();
        } catch (const json::exception& e) {
            *error =
                std::string("syntax error at ") + e.what(); // number overflow and the like carry no position
        }
    }
    return tree;
}

std::string Describe(const json& value) {
    constexpr size_t kShown = 40;
    std::string text;
    // One character more than is shown is enough to tell that something was cut: 41 or more become
    // 37 and "...".
    Print(value, text, kShown + 1);
    if (text.size() > kShown)
        text = text.substr(0, kShown - 3) + "...";
    return std::string(value.type_name()) + " " + text;
}

bool Float(const json& value, float* out) {
    double d = 0;
    if (!NumberWithin(value, -kContentNumberLimit, kContentNumberLimit, &d))
        return false;
    *out = static_cast<float>(d);
    return true;
}

bool NumberWithin(const json& value, double lo, double hi, double* out) {
    if (!value.is_number())
        return false;
    const double d = value.get<double>();
    // NaN needs its own test, since both range comparisons are false for it.
    if (!std::isfinite(d) || d < lo || d > hi)
        return false;
    *out = d;
    return true;
}

} // namespace ContentJson
