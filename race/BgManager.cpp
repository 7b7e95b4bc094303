/*
 * Passes the background camera to the parallax component if one is set, and has Resources unload
 * unused assets when destroyed.
 */
#include "race/BgManager.h"

#include "platform/core/Reflector.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "race/BgCon.h"

void BgManager::Reflect(Reflector& r) {
    r.Field("bgCameraTran", &BgManager::bgCameraTran);
    r.Field("bgCon", &BgManager::bgCon);
}

void BgManager::InitData() {
    if (bgCon)
        bgCon->InitData(bgCameraTran.Get());
}

void BgManager::OnDestroy() {
    Resources::UnloadUnusedAssets();
}
