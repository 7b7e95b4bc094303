#include "race/GroundManager.h"

#include "foundation/GameData.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"
#include "race/FinishPointCon.h"
#include "race/MapInfo.h"
#include "race/StarCon.h"

#include <string>

void GroundManager::Reflect(Reflector& /*r*/) {}

void GroundManager::InitData() {
    const GameData& data = GameData::Instance();
    const std::string path =
        "MapObject/Map/Map" + std::to_string(data.battleBigLv) + "_" + std::to_string(data.battleSmallLv);
    mapPrefab = Resources::Load<Template>(path);
    if (!mapPrefab) {
        Debug::Log("GroundManager: no level map \"" + path + "\"");
        return;
    }
    GameObject* road = Instantiate(mapPrefab, transform());
    firstRoad = Ref<GameObject>(road);
    mapInfo = Ref<MapInfo>(road ? road->GetComponent<MapInfo>() : nullptr);
    if (road && !mapInfo)
        Debug::Log("GroundManager: the level map \"" + path + "\" has no MapInfo on its root");
}

void GroundManager::ReplayCar() {
    if (!mapPrefab || !firstRoad)
        return;
    GameObject* road = Instantiate(mapPrefab, transform());
    if (!road)
        return;
    secondRoad = Ref<GameObject>(road);
    road->transform()->SetPosition(road->transform()->position() - Vector3(kGhostRoadOffset, 0, 0));
    for (StarCon* star : road->GetComponentsInChildren<StarCon>())
        if (star->gameObject()->activeSelf())
            star->gameObject()->SetActive(false);
    if (auto* finish = road->GetComponentInChildren<FinishPointCon>(true))
        finish->DisableTrigger();
    if (auto* finish = firstRoad->GetComponentInChildren<FinishPointCon>(true))
        finish->FirstRoad();
}
