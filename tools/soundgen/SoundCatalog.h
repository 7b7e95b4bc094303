#pragma once

#include "tools/soundgen/Clip.h"

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace soundgen {

enum class SoundKind { kMusic, kEffect, kEngine };

struct SoundEntry {
    const char* path; // relative to the assets folder, with extension
    SoundKind kind;
    Clip (*render)();
};

// Every sound the game ships, where it goes and how it is made.
class SoundCatalog {
public:
    SoundCatalog() = delete;

    static const std::vector<SoundEntry>& Entries();
    // Renders every entry and writes it under `assetsRoot`, one line per file to `log`.
    // False with a reason at the first file that cannot be written.
    static bool WriteAll(const std::filesystem::path& assetsRoot, std::ostream& log, std::string& error);
};

} // namespace soundgen
