/*
 * Maps chapters to race scenes and serves the service identifiers. Each accessor passes its own
 * name to Value, which searches a table that Config fills from GameConfig on the first request. A
 * missing file, malformed JSON or an absent key all end in an empty string, so callers get a
 * usable reference in every case.
 */
#include "foundation/OrnGameConfig.h"

#include "platform/core/ContentError.h"
#include "platform/core/ContentJson.h"
#include "platform/core/Resources.h"
#include "platform/core/StaticReset.h"
#include "platform/core/TextAsset.h"

#include <nlohmann/json.hpp>

#include <map>

namespace {
struct ServiceConfig {
    bool loaded = false;
    std::map<std::string, std::string, std::less<>> values;
};

ServiceConfig& Config() {
    static ServiceConfig c;
    if (!c.loaded) {
        // Set before the load is tried, so a missing or malformed file is reported once and not
        // read again on every lookup.
        c.loaded = true;
        // The reset puts back an unloaded config, so the next request reads the file again;
        // references that Value handed out into the old map do not survive it.
        StaticReset::Register([] { Config() = ServiceConfig{}; });
        auto text = Resources::TryLoad<TextAsset>("GameConfig");
        if (!text) {
            ContentError::ReportMessage("GameConfig.json", "is missing; service identifiers are empty");
            return c;
        }
        auto doc = ContentJson::Parse(text->text());
        if (doc.is_discarded() || !doc.is_object()) {
            ContentError::ReportMessage("GameConfig.json", "is not a JSON object; service identifiers are empty");
            return c;
        }
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            // A number such as 12 is reported and its key then reads as empty, while a "comment"
            // of another type is passed over silently.
            if (it.value().is_string())
                c.values[it.key()] = it.value().get<std::string>();
            else if (it.key() != "comment")
                ContentError::Report("GameConfig.json", it.key(), "a string", it.value().type_name());
        }
    }
    return c;
}

const std::string& Value(std::string_view key) {
    // Static, because the returned reference must outlive the call.
    static const std::string empty;
    const auto& v = Config().values;
    auto it = v.find(key);
    return it == v.end() ? empty : it->second;
}
} // namespace

int OrnGameConfig::RaceSceneOfChapter(int chapter) {
    // Chapter 6 gives (6 - 1) % 4 = 1, so S_Game2; chapter 0 gives -1 % 4 = -1, which no case
    // matches.
    switch ((chapter - 1) % 4) {
    case 1: return S_Game2;
    case 2: return S_Game3;
    case 3: return S_Game4;
    default: return S_Game1; // remainder 0, or a chapter below 1
    }
}

const std::string& OrnGameConfig::iOS_AppID() { return Value("iOS_AppID"); }
const std::string& OrnGameConfig::android_AppID() { return Value("android_AppID"); }
const std::string& OrnGameConfig::ShareText() { return Value("ShareText"); }
const std::string& OrnGameConfig::ShareText_android() { return Value("ShareText_android"); }
const std::string& OrnGameConfig::StoreWebAddress() { return Value("StoreWebAddress"); }
const std::string& OrnGameConfig::R_Level() { return Value("R_Level"); }
const std::string& OrnGameConfig::R_Star() { return Value("R_Star"); }
const std::string& OrnGameConfig::R_Medal() { return Value("R_Medal"); }
const std::string& OrnGameConfig::AdmobAppID() { return Value("AdmobAppID"); }
const std::string& OrnGameConfig::AdmobBanner() { return Value("AdmobBanner"); }
const std::string& OrnGameConfig::AdmobInterstitial() { return Value("AdmobInterstitial"); }
const std::string& OrnGameConfig::AdmobReward() { return Value("AdmobReward"); }
const std::string& OrnGameConfig::AdmobTestDevice1() { return Value("AdmobTestDevice1"); }
const std::string& OrnGameConfig::AdmobTestDevice2() { return Value("AdmobTestDevice2"); }
