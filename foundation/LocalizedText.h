#pragma once
// Puts the string table's text for `key` into the Text label on the same object when it wakes,
// so every word a player reads comes from "LocalizedString" and not from a scene file. A key
// the table lacks shows the key itself (and is reported once), so a damaged or incomplete
// table is visible instead of silently blank.

#include "platform/core/Component.h"

#include <string>

class Reflector;

class LocalizedText : public Component {
public:
    std::string key;

    void Awake() override;
    // Re-reads the table (after a language change, or when a script changes `key`).
    void Refresh();
    // The table's text for a key, or the key itself when the table lacks it (reported once).
    static std::string Lookup(const std::string& key);

    static void Reflect(Reflector& r);
};
