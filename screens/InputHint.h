#pragma once
// A line that tells the player what to press, in the words of the input in use: the key board
// and mouse ("Press Enter or click to try again"), the gamepad ("Press A ..."), or a touch screen
// (a phone, or --touch). It picks the string-table key for its LocalizedText when shown and again
// whenever the player switches between keys and the pad.

#include "platform/core/Component.h"

#include <string>

class Reflector;

enum class InputKind { Keys = 0, Pad = 1, Touch = 2 };

class InputHint : public Component {
public:
    std::string keysKey;
    std::string padKey;
    std::string touchKey;

    void OnEnable() override;
    void Update() override;
    static void Reflect(Reflector& r);

    // The input the player used last: a gamepad button makes it the pad, a key or the mouse the
    // keys; touch play (OrnGlobal::isMobile) is always touch.
    static InputKind Current();

private:
    void Show(InputKind kind);
    InputKind m_shown = InputKind::Keys;
    bool m_any = false;
};
