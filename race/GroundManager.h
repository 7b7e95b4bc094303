#pragma once
// Loads the level map of the selected chapter and level (or of the player's own level) into the
// race scene and, when a ghost runs, a second copy 6 units toward -x for it.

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

    // Why a built map cannot be raced ("" when it can): no map, no MapInfo on its root, copies of
    // the map nested in it, a start outside the level. path names it in the message.
    static std::string CheckMap(const GameObject* road, const std::string& path);
    // The map of a level of the player's own: what the editor serves for it, else its file.
    static std::shared_ptr<Template> LoadOwnMap(const std::string& name, std::string& error);

    static constexpr float kGhostRoadOffset = 6.0f;
    static void Reflect(Reflector& r);
};
