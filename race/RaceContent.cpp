/*
 * Reads template files as raw bytes, to take their digest or to pull a level's medal times out of
 * the map's JSON. MaxSteps() builds on MedalTimes(), so a level without usable times ends up with
 * a limit of 0.
 */
#include "race/RaceContent.h"

#include "platform/core/OutsideFile.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/services/Digest.h"
#include "race/HeadlessRace.h"
#include "race/RunInputs.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace {
std::string FileBytes(const std::string& resourcePath, bool& found) {
    const std::string file = Resources::FindFile(typeid(Template), resourcePath);
    std::string bytes;
    // The flag, not the length, tells a missing or unreadable file from an empty one, which still
    // has a digest.
    found = !file.empty() &&
            OutsideFile::Read(file, OutsideFile::kContentBytes, &bytes, nullptr) == OutsideFile::Status::Ok;
    return bytes;
}
} // namespace

std::string RaceContent::TemplateDigest(const std::string& resourcePath) {
    bool found = false;
    const std::string bytes = FileBytes(resourcePath, found);
    return found ? Digest::Sha256Hex(bytes) : std::string();
}

std::vector<float> RaceContent::MedalTimes(int chapter, int level) {
    bool found = false;
    const std::string text = FileBytes(HeadlessRace::MapPath(chapter, level), found);
    if (!found)
        return {};
    // Exceptions are off, so broken JSON gives a discarded value, which the is_object() test turns
    // into an empty list.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object() || !doc.contains("components") || !doc["components"].is_array())
        return {};
    for (const nlohmann::json& c : doc["components"]) {
        if (!c.is_object() || c.value("type", "") != "MapInfo" || !c.contains("levelTime") ||
            !c["levelTime"].is_array())
            continue;
        std::vector<float> times;
        for (const nlohmann::json& t : c["levelTime"])
            if (t.is_number())
                times.push_back(t.get<float>());
        return times;
    }
    return {};
}

int RaceContent::MaxSteps(int chapter, int level) {
    const std::vector<float> times = MedalTimes(chapter, level);
    if (times.empty())
        return 0;
    const float slowest = *std::max_element(times.begin(), times.end());
    // At 60 steps a second, a slowest medal of 30 s gives 5400 steps; 70 s gives 12600, which the
    // clamp cuts to kMaxReplaySteps, 11396.
    const double steps = std::ceil(3.0 * slowest * 60.0);
    return static_cast<int>(
        std::clamp(steps, 60.0, static_cast<double>(std::min(kMaxReplaySteps, RunInputs::kMaxSteps))));
}
