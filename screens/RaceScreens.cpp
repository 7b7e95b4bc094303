/*
 * Gives the race screens common canvas, label and number helpers that keep no state of their own.
 */
#include "screens/RaceScreens.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <cstdio>

void RaceScreens::SetCanvasCamera(GameObject& screen, Component* camera) {
    Canvas* canvas = screen.GetComponent<Canvas>();
    // The root is tried first, then its children, inactive ones included, so a hidden screen gets
    // its camera too.
    if (!canvas)
        canvas = screen.GetComponentInChildren<Canvas>(true);
    if (canvas)
        canvas->worldCamera = Ref<Component>(camera);
}

void RaceScreens::SetText(Text* label, std::string text) {
    // A null label is ignored, so callers can pass a Ref's pointer unchecked.
    if (label)
        label->SetText(std::move(text));
}

std::string RaceScreens::Fixed(float value, int decimals) {
    char buf[64];
    // Round half away from zero as the displays always have, never printing "-0.0".
    const double scale = std::pow(10.0, decimals);
    const double scaled = std::round(static_cast<double>(value) * scale);
    // The HUD formats every frame: the usual figures are written as digits directly, the same
    // text printf gives for them.
    if (decimals >= 0 && decimals <= 6 && std::fabs(scaled) < 1e15) {
        // Below 1e15 the value fits a long long and has at most 15 digits, well within the buffer.
        // NaN and infinity fail that test and go to snprintf.
        long long n = static_cast<long long>(scaled);
        const bool negative = n < 0;
        if (negative)
            n = -n;
        char digits[32];
        int count = 0;
        // Digits come out last first, padded until one stands before the point: 0.05 with two
        // decimals is 5, stored as 5, 0, 0 and read backwards as 0.05.
        do {
            digits[count++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0 || count <= decimals);
        std::string out;
        if (negative)
            out += '-';
        for (int i = count - 1; i >= 0; --i) {
            out += digits[i];
            if (i == decimals && decimals > 0)
                out += '.';
        }
        return out;
    }
    double v = scaled / scale;
    // Negative zero also equals 0, so this assignment drops its sign.
    if (v == 0)
        v = 0;
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string RaceScreens::LevelLabel(int chapter, int level) {
    return std::to_string(chapter) + "-" + std::to_string(level);
}
