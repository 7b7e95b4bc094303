#pragma once
// A level's bounds, start position and medal time limits, on the root of every level map.

#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

#include <string>
#include <vector>

class Reflector;

class MapInfo : public Component {
public:
    float minZ = 0;
    float maxZ = 0;
    float minY = 0;
    float maxY = 0;
    Vector3 startPosition;
    // Limits of grades 1, 2, ... in seconds, each smaller than the one before.
    std::vector<float> levelTime;
    // A key of the string table: the first race of this level, before it was ever completed,
    // shows it on the HUD (the first level of a chapter explains what the chapter brings).
    std::string firstRaceHint;

    // Grade of a finishing time: the hardest limit the time beats, strictly; 0 for none.
    int GetMedalLevel(float _time) const;
    // The limit to beat for one grade more than _curMedal; 0 when there is none.
    float NextMedalTime(int _curMedal) const;
    // Widens the bounds to hold a point (x is ignored).
    void UpdateRect(const Vector3& newPos);

    static void Reflect(Reflector& r);
};
