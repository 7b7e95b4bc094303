#pragma once
// The way between the menu and a race: switch to the nearly empty clearing scene at once, free
// what the old scene left behind, then load the target scene in the background.

#include "platform/core/AsyncOperation.h"
#include "platform/core/Component.h"

#include <memory>

class ClearSceneData : public Component {
public:
    static inline int nextScene = 0;
    std::shared_ptr<AsyncOperation> async;

    static void LoadLevel(int _nextSceneName);
    void ClearData();
    Coroutine AsyncLoadScene(int _scene);

    void Start() override;
    void OnDestroy() override;

    static void Reflect(Reflector& r);
};
