#include "tools/soundgen/SoundCatalog.h"

#include "tools/soundgen/EffectSounds.h"
#include "tools/soundgen/EngineSounds.h"
#include "tools/soundgen/Mastering.h"
#include "tools/soundgen/MenuTheme.h"
#include "tools/soundgen/OggWriter.h"
#include "tools/soundgen/RaceTheme.h"
#include "tools/soundgen/WavWriter.h"

#include <cstdio>
#include <ostream>
#include <system_error>
#include <thread>

namespace soundgen {

const std::vector<SoundEntry>& SoundCatalog::Entries() {
    static const std::vector<SoundEntry> entries{
        {"Sounds/BGM/MainBg.ogg", SoundKind::kMusic, &MenuTheme::Render},
        {"Sounds/BGM/GameBG.ogg", SoundKind::kMusic, &RaceTheme::Render},
        {"Sounds/Effect/E_Button.wav", SoundKind::kEffect, &EffectSounds::Button},
        {"Sounds/Effect/E_CarUIMoveEnd.wav", SoundKind::kEffect, &EffectSounds::CarUIMoveEnd},
        {"Sounds/Effect/E_CarBroken.wav", SoundKind::kEffect, &EffectSounds::CarBroken},
        {"Sounds/Effect/E_GameOverStar.wav", SoundKind::kEffect, &EffectSounds::GameOverStar},
        {"Sounds/Effect/E_Star.wav", SoundKind::kEffect, &EffectSounds::Star},
        {"Sounds/Effect/E_LevelComplete.wav", SoundKind::kEffect, &EffectSounds::LevelComplete},
        {"Sounds/Effect/E_CarLuoDi.wav", SoundKind::kEffect, &EffectSounds::CarLuoDi},
        {"Sounds/Car/Engine1.wav", SoundKind::kEngine, &EngineSounds::Engine1},
        {"Sounds/Car/Engine2.wav", SoundKind::kEngine, &EngineSounds::Engine2},
        {"Sounds/Car/Engine3.wav", SoundKind::kEngine, &EngineSounds::Engine3},
        {"Sounds/Car/Engine4.wav", SoundKind::kEngine, &EngineSounds::Engine4},
        {"Sounds/Car/Engine5.wav", SoundKind::kEngine, &EngineSounds::Engine5},
        {"Sounds/Car/Engine6.wav", SoundKind::kEngine, &EngineSounds::Engine6},
        {"Sounds/Car/Engine7.wav", SoundKind::kEngine, &EngineSounds::Engine7},
        {"Sounds/Car/Engine8.wav", SoundKind::kEngine, &EngineSounds::Engine8},
    };
    return entries;
}

bool SoundCatalog::WriteAll(const std::filesystem::path& assetsRoot, std::ostream& log, std::string& error) {
    // The clips share nothing, so they render side by side; the music dominates the time.
    const std::vector<SoundEntry>& entries = Entries();
    std::vector<Clip> clips(entries.size(), Clip(1, 0));
    {
        std::vector<std::jthread> workers;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            workers.emplace_back([&clips, &entries, i] { clips[i] = entries[i].render(); });
        }
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SoundEntry& entry = entries[i];
        const Clip& clip = clips[i];
        const std::filesystem::path target = assetsRoot / entry.path;
        // Written beside the target and renamed over it, so a stopped build never leaves
        // half a file that the game would try to play.
        std::filesystem::path temporary = target;
        temporary += ".tmp";
        // Music is streamed from Ogg by the game; short clips stay WAV, decoded once at load.
        const bool written = entry.kind == SoundKind::kMusic
                                 ? OggWriter::Write(temporary, clip, OggWriter::kMusicQuality, error)
                                 : WavWriter::Write(temporary, clip, error);
        if (!written) {
            return false;
        }
        std::error_code ec;
        std::filesystem::rename(temporary, target, ec);
        if (ec) {
            error = "cannot replace " + target.string() + ": " + ec.message();
            return false;
        }
        if (entry.kind == SoundKind::kMusic) {
            // Music used to be written as WAV; an old file of the same name would shadow this one.
            std::filesystem::path old = target;
            old.replace_extension(".wav");
            std::filesystem::remove(old, ec);
        }
        const bool loop = entry.kind != SoundKind::kEffect;
        const Loudness levels = Mastering::Measure(clip, loop);
        char line[200];
        // Loops by integrated loudness, effects by their loudest 400 ms.
        std::snprintf(line, sizeof line, "%-34s %6.2f s  %d ch  %s %6.1f LUFS  true peak %5.1f dBTP",
                      entry.path, clip.Seconds(), clip.Channels(), loop ? "integrated" : "loudest   ",
                      loop ? levels.integrated : levels.maxMomentary, levels.truePeak);
        log << line << '\n';
    }
    return true;
}

} // namespace soundgen
