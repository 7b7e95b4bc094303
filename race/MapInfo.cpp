/*
 * Stores a level's limits as reflected fields and answers which grade a time earns and which limit
 * comes next.
 */
#include "race/MapInfo.h"

#include "platform/core/Reflector.h"

#include <algorithm>

void MapInfo::Reflect(Reflector& r) {
    r.Field("minZ", &MapInfo::minZ);
    r.Field("maxZ", &MapInfo::maxZ);
    r.Field("minY", &MapInfo::minY);
    r.Field("maxY", &MapInfo::maxY);
    r.Field("startPosition", &MapInfo::startPosition);
    r.Field("levelTime", &MapInfo::levelTime);
    r.Field("firstRaceHint", &MapInfo::firstRaceHint);
}

int MapInfo::GetMedalLevel(float _time) const {
    // Searched from the hardest limit back, so the first hit is the best grade: with limits 30, 25
    // and 20, a time of 22 gives 2 and exactly 30 gives 0.
    for (int i = static_cast<int>(levelTime.size()) - 1; i >= 0; --i)
        if (_time < levelTime[static_cast<size_t>(i)])
            return i + 1;
    return 0;
}

float MapInfo::NextMedalTime(int _curMedal) const {
    // Grade n sits at index n - 1, so the grade itself is the index of the next limit: with 30, 25
    // and 20, grade 1 gives 25 and grade 3 gives 0.
    if (_curMedal >= 0 && static_cast<size_t>(_curMedal) < levelTime.size())
        return levelTime[static_cast<size_t>(_curMedal)];
    return 0;
}

void MapInfo::UpdateRect(const Vector3& newPos) {
    // Bounds only grow; a point already inside changes nothing.
    minZ = std::min(minZ, newPos.z);
    maxZ = std::max(maxZ, newPos.z);
    minY = std::min(minY, newPos.y);
    maxY = std::max(maxY, newPos.y);
}
