#pragma once
// JSON from outside (content under assets/, tables, the leaderboards): parsed with a bound on
// nesting, so that nothing that walks a tree recursively (printing it, copying it, building
// objects from it) can be made to overflow the stack; described in error messages without
// printing more of it than the message shows; numbers taken only when they fit what they size.

#include "platform/core/ContentNumbers.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace ContentJson {

// Deeper than any content needs (the deepest shipped file nests 16 levels) and shallow enough for
// every recursive walk of a tree.
constexpr int kMaxDepth = 128;

// Whether arrays and objects in `text` nest at most `maxDepth` deep. One pass, no allocation;
// text that is not JSON at all passes (the parser then says what is wrong with it).
bool NestsWithin(std::string_view text, int maxDepth);

// Parses `text`; on failure returns a discarded value and *error (when given) says why: the
// syntax error with its line and column, or the nesting.
nlohmann::json Parse(std::string_view text, std::string* error = nullptr, int maxDepth = kMaxDepth);

// A value as an error message shows it: its type and at most about 40 characters of it,
// "array [1,2,[3,4],5,6,7,8,9,10,11,12,13,14,1...". Costs what it prints, whatever the size or
// depth of the value.
std::string Describe(const nlohmann::json& value);

// `value` as a finite number within [lo, hi] (a double that fits a float, or an int, ...), else
// false. For content numbers that size memory or reach the renderer.
bool NumberWithin(const nlohmann::json& value, double lo, double hi, double* out);
// A float of content: a number within ±kContentNumberLimit.
bool Float(const nlohmann::json& value, float* out);

} // namespace ContentJson
