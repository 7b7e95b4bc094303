/*
 * Builds the preference keys of level records, from chapter and level numbers or from an own
 * level's name. Saved records are found by these exact spellings, so changing one orphans what
 * players already have.
 */
#include "foundation/PrefKeys.h"

namespace {
// The '_' keeps pairs apart: chapter 1, level 12 gives "1_12" and chapter 11, level 2 gives
// "11_2".
std::string Pair(const char* prefix, int chapter, int level) {
    return prefix + std::to_string(chapter) + "_" + std::to_string(level);
}
} // namespace

std::string PrefKeys::Star(int chapter, int level) {
    return Pair("star", chapter, level);
}
std::string PrefKeys::Medal(int chapter, int level) {
    return Pair("medal", chapter, level);
}
std::string PrefKeys::UnlockLevel(int chapter, int level) {
    return Pair("unlockLevel", chapter, level);
}
std::string PrefKeys::LvComplete(int chapter, int level) {
    return Pair("lvComplete", chapter, level);
}
std::string PrefKeys::LevelLabel(int chapter, int level) {
    return std::to_string(chapter) + "-" + std::to_string(level);
}
std::string PrefKeys::BestTime(int chapter, int level) {
    return LevelLabel(chapter, level) + "bestTime";
}

PrefKeys::LevelKeys PrefKeys::ForLevel(int chapter, int level) {
    // Filled by position in the order of LevelKeys' fields; two swapped strings would still
    // compile.
    return {LevelLabel(chapter, level), Star(chapter, level),     Medal(chapter, level),
            LvComplete(chapter, level), BestTime(chapter, level), false};
}

PrefKeys::LevelKeys PrefKeys::ForOwnLevel(const std::string& name) {
    const std::string at = "my/" + name + "/";
    return {name, at + "star", at + "medal", at + "lvComplete", at + "bestTime", true};
}
