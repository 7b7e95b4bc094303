#pragma once
// Developer overlay: the machine's memory and cores, the game's heap use, the frame rate and
// the screen density, in one text field at the top left. Drawn with Dear ImGui while the
// overlays are switched on (F3). Its figures are shared by every instance.

#include "platform/core/Component.h"

#include <cstdint>
#include <string>

class Reflector;

class DebugLog : public Component {
public:
    static inline float _uiSize = 1.0f;
    static inline int _fontSize = 14;
    static inline float _lastCalculateTime = 0; // real seconds of the last sampling
    static inline int64_t _tam = 0;             // MiB allocated by the game
    static inline int64_t _trm = 0;             // MiB reserved by the game's allocator
    static inline float _fps = 0;
    static inline int _gms = 0; // MB of graphics memory
    static inline int _sms = 0; // MB of system memory
    static inline int _pc = 0;  // processor cores

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnGUI() override;
    static void Reflect(Reflector& r);

    // Phones scale the overlay with their density; desktops keep 1.
    static float UiSizeFor(bool mobile, float dpi);
    // What the text field shows.
    static std::string Text();
};
