#pragma once
// Loads the level map of the selected chapter and level into the race scene and, when a ghost
// runs, a second copy 6 units toward -x for it.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <memory>
#include <string>

class MapInfo;
class Reflector;
class Template;

class GroundManager : public Component {
public:
    Ref<MapInfo> mapInfo;
    std::shared_ptr<Template> mapPrefab;
    Ref<GameObject> firstRoad;
    Ref<GameObject> secondRoad;

    // Why the selected level cannot be raced ("" when it can): no map, no MapInfo, a map that
    // contains itself, a start outside the level. Set by InitData.
    std::string loadError;

    MapInfo* GetMapInfo() const { return mapInfo.Get(); }

    void InitData();
    void ReplayCar();

private:
    std::string CheckMap(const std::string& path) const;

public:
    static constexpr float kGhostRoadOffset = 6.0f;
    static void Reflect(Reflector& r);
};
