#pragma once
// The main menu scene's controller. Creating it boots the game state (and with it the service
// layer); the menu panels arrive with the menu module.

#include "platform/core/Component.h"

class MainCon : public Component {
public:
    static inline Ref<MainCon> Instance;
    void Awake() override;
    void OnDestroy() override;
    static void Reflect(Reflector& r);
};
