/*
 * Turns the level chosen in GameData into a built map under this object and, on request, adds a
 * second copy for the ghost. InitData has to run first: it fills mapPrefab and firstRoad, and
 * ReplayCar does nothing without both. The reason a load failed stays in loadError, which is empty
 * after a good one. CheckMap uses no member, so a map built elsewhere can be put to the same test.
 */
#include "race/GroundManager.h"

#include "foundation/GameData.h"
#include "foundation/OwnLevels.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"
#include "race/FinishPointCon.h"
#include "race/MapInfo.h"
#include "race/StarCon.h"

#include <cmath>
#include <sstream>
#include <string>

void GroundManager::Reflect(Reflector& /*r*/) {}

std::shared_ptr<Template> GroundManager::LoadOwnMap(const std::string& name, std::string& error) {
    // The level editor serves the map it is editing here during a play-test.
    if (auto served = Resources::TryLoad<Template>(OwnLevels::ResourcePath(name)))
        return served;
    const std::string file = OwnLevels::MapFile(name);
    std::string text;
    // ReadMap leaves its reason in error; the file's name goes in front so the message says which
    // map it was.
    if (!OwnLevels::ReadMap(file, text, error)) {
        error = file + ": " + error;
        return nullptr;
    }
    auto tpl = Template::Parse(text, file);
    if (!tpl)
        error = file + ": not a map (see the content errors in the log)";
    return tpl;
}

void GroundManager::InitData() {
    const GameData& data = GameData::Instance();
    const std::string path = data.IsOwnLevel() ? OwnLevels::MapFile(data.ownLevel)
                                               : "MapObject/Map/Map" + std::to_string(data.battleBigLv) +
                                                     "_" + std::to_string(data.battleSmallLv);
    // Cleared first, so the reason of an earlier load cannot outlive it.
    loadError.clear();
    std::string why;
    mapPrefab = data.IsOwnLevel() ? LoadOwnMap(data.ownLevel, why) : Resources::Load<Template>(path);
    if (!mapPrefab) {
        // The detailed reason goes to the log only, and loadError keeps the short sentence.
        Debug::Log("GroundManager: no level map \"" + path + "\"" + (why.empty() ? "" : ": " + why));
        loadError = "there is no level map \"" + path + "\"";
        return;
    }
    GameObject* road = Instantiate(mapPrefab, transform());
    firstRoad = Ref<GameObject>(road);
    mapInfo = Ref<MapInfo>(road ? road->GetComponent<MapInfo>() : nullptr);
    if (road && !mapInfo)
        Debug::Log("GroundManager: the level map \"" + path + "\" has no MapInfo on its root");
    // A map that fails the check stays built with its references set; loadError alone tells that
    // it cannot be raced.
    loadError = CheckMap(road, path);
}

std::string GroundManager::CheckMap(const GameObject* road, const std::string& path) {
    const std::string file = "\"" + path + "\"";
    if (!road)
        return "the level map " + file + " could not be built";
    const MapInfo* info = road->GetComponent<MapInfo>();
    if (!info)
        return "the level map " + file + " has no MapInfo on its root";
    // Copies of the map nested in itself bring their own records, stars and finishes: the
    // level would count and save stars that are not its own.
    const size_t records = road->GetComponentsInChildren<MapInfo>(true).size();
    // The root's own record is part of the count, so 1 is the normal case.
    if (records != 1)
        return "the level map " + file + " holds " + std::to_string(records) +
               " MapInfo records (a map that contains itself?)";
    // A start outside the level's bounds never reaches the finish, and may not even fall out.
    const Vector3 p = info->startPosition;
    // The limits are inclusive: with minZ 0 and maxZ 100 a start at z 0 passes and one at z -0.1
    // does not.
    const bool inside = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
                        std::fabs(p.x) <= 3.0f && p.z >= info->minZ && p.z <= info->maxZ &&
                        p.y >= info->minY && p.y <= info->maxY;
    if (!inside) {
        std::ostringstream where;
        where << "MapInfo.startPosition (" << p.x << ", " << p.y << ", " << p.z << ")";
        return "the level map " + file + ": " + where.str() + " lies outside the level (z " +
               std::to_string(info->minZ) + " to " + std::to_string(info->maxZ) + ", y " +
               std::to_string(info->minY) + " to " + std::to_string(info->maxY) + ", x within 3 of 0)";
    }
    return {};
}

void GroundManager::ReplayCar() {
    if (!mapPrefab || !firstRoad)
        return;
    GameObject* road = Instantiate(mapPrefab, transform());
    if (!road)
        return;
    secondRoad = Ref<GameObject>(road);
    // Only x moves: a root at x 0 ends at x -6, so both roads run side by side with the same
    // heights and lengths.
    road->transform()->SetPosition(road->transform()->position() - Vector3(kGhostRoadOffset, 0, 0));
    // The copy's stars are switched off so that the ghost's road offers none to collect.
    for (StarCon* star : road->GetComponentsInChildren<StarCon>())
        if (star->gameObject()->activeSelf())
            star->gameObject()->SetActive(false);
    // The copy's finish must not react to an arrival; the first road's finish is the one that
    // counts.
    if (auto* finish = road->GetComponentInChildren<FinishPointCon>(true))
        finish->DisableTrigger();
    if (auto* finish = firstRoad->GetComponentInChildren<FinishPointCon>(true))
        finish->FirstRoad();
}
