#include "foundation/ClearSceneData.h"

#include "foundation/OrnGameConfig.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"

void ClearSceneData::LoadLevel(int _nextSceneName) {
    nextScene = _nextSceneName;
    SceneManager::LoadScene(OrnGameConfig::S_Clear);
}

void ClearSceneData::Start() { StartCoroutine(AsyncLoadScene(nextScene)); }

Coroutine ClearSceneData::AsyncLoadScene(int _scene) {
    ClearData();
    async = SceneManager::LoadSceneAsync(_scene);
    co_await async;
}

void ClearSceneData::ClearData() {
    Resources::UnloadUnusedAssets();
    // Memory here is freed the moment its owner lets go; there is no collector to run.
}

void ClearSceneData::OnDestroy() { async.reset(); }

void ClearSceneData::Reflect(Reflector& /*r*/) {}
