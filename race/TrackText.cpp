/*
 * Formats a vector for the log; 1.26 is written as 1.3.
 */
#include "race/TrackText.h"

#include <cstdio>

std::string TrackText::Vector(const Vector3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return buf;
}
