#pragma once
// Loads the level map of the selected chapter and level into the race scene and, when a ghost
// runs, a second copy 6 units toward -x for it.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <memory>

class MapInfo;
class Reflector;
class Template;

class GroundManager : public Component {
public:
    Ref<MapInfo> mapInfo;
    std::shared_ptr<Template> mapPrefab;
    Ref<GameObject> firstRoad;
    Ref<GameObject> secondRoad;

    MapInfo* GetMapInfo() const { return mapInfo.Get(); }

    void InitData();
    void ReplayCar();

    static constexpr float kGhostRoadOffset = 6.0f;
    static void Reflect(Reflector& r);
};
