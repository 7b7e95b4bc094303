#include "menus/MainCon.h"

#include "foundation/GameData.h"

void MainCon::Awake() {
    Instance = this;
    GameData::Instance().Initial();
}

void MainCon::OnDestroy() {
    if (Instance == this)
        Instance.Reset();
}

void MainCon::Reflect(Reflector& /*r*/) {}
