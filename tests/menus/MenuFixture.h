/*
 * Extends the race fixture with the main menu scene, so menu tests drive the real panels through
 * the engine, by object path and by key. A test or a derived SetUp calls LoadMenu first, since the
 * panels belong to that scene, and calling it again builds them anew. The lookups tolerate absent
 * objects and answer null, false or a marker text, so a wrong path fails an expectation instead of
 * crashing.
 */
#pragma once
// The real main menu scene in a headless engine (the race fixture's engine, modules and service
// doubles), with handles on its panels.

#include "tests/race/RaceFixture.h"

#include "menus/BigLevelCon.h"
#include "menus/BigLevelItem.h"
#include "menus/CarContent.h"
#include "menus/CarUICon.h"
#include "menus/HelpUICon.h"
#include "menus/LevelUICon.h"
#include "menus/MainCon.h"
#include "menus/SetUICon.h"
#include "menus/SmallLevelCon.h"
#include "menus/SmallLevelItem.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIModule.h"

class MenuTest : public RaceTest {
protected:
    void LoadMenu() {
        engine->LoadSceneNow(OrnGameConfig::S_Main);
        engine->RunFrames(2);
    }
    static GameObject* Find(const char* path) { return UIModule::FindObject(path); }
    static bool Active(const char* path) {
        GameObject* go = Find(path);
        return go && go->activeInHierarchy();
    }
    static std::string TextAt(const char* path) {
        GameObject* go = Find(path);
        const Text* t = go ? go->GetComponent<Text>() : nullptr;
        // The marker keeps a label that does not exist apart from one whose text is empty.
        return t ? t->text : std::string("<none>");
    }
    static std::string TextOf(const Ref<Text>& t) { return t ? t->text : std::string("<none>"); }
    // Press and release each get a frame of their own, so the menu sees the key go down and come
    // up. Both in one frame could hide the press.
    void Tap(KeyCode key) {
        Input::PressKey(key);
        engine->RunFrames(1);
        Input::ReleaseKey(key);
        engine->RunFrames(1);
    }
    LevelUICon* level() const { return LevelUICon::Instance(); }
    MainCon* main() const { return MainCon::Instance(); }
};
