#pragma once
// How the race code writes vectors into the log: "(x, y, z)" with one decimal, the form the
// level authors read in the track tools.

#include "platform/math/Vector3.h"

#include <string>

namespace TrackText {
std::string Vector(const Vector3& v);
}
