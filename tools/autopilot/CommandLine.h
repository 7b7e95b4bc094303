#pragma once
// What the command lines of the autopilot and the simulated players share: numbers, the level
// "C-L", and how many cores the process may use.

#include <algorithm>
#include <charconv>
#include <sched.h>
#include <string_view>

namespace CommandLine {
inline bool ParseInt(std::string_view s, int& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// "C-L": a chapter from 1 and a level from 1 to 8.
inline bool ParseLevel(std::string_view s, int& chapter, int& level) {
    const size_t dash = s.find('-');
    return dash != std::string_view::npos && ParseInt(s.substr(0, dash), chapter) &&
           ParseInt(s.substr(dash + 1), level) && chapter >= 1 && level >= 1 && level <= 8;
}

inline int CoresGiven() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return 1;
}
} // namespace CommandLine
