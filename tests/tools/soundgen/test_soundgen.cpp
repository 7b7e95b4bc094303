/*
 * Checks the game's sound files as the build wrote them, and the code that renders them. Files are
 * read back into one form, Wav, by a RIFF parser written here or by the game's Vorbis decoder, and
 * helpers then measure level, loudness and step size on it. A reader reports failure through the
 * valid flag and a problem text, so tests assert valid before they measure. The parameterized
 * tests run once per catalog entry; the later ones compare files with each other or call the
 * renderers and the WAV writer directly. The generated files must exist before the tests run.
 */
#include "platform/audio/VorbisDecoder.h"
#include "tools/soundgen/Clip.h"
#include "tools/soundgen/PingPongDelay.h"
#include "tools/soundgen/Reverb.h"
#include "tools/soundgen/SoundCatalog.h"
#include "tools/soundgen/WavWriter.h"

#include <ebur128.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using soundgen::Clip;
using soundgen::SoundCatalog;
using soundgen::SoundEntry;
using soundgen::SoundKind;
using soundgen::WavWriter;

namespace soundgen {
// Readable parameter names in test output.
void PrintTo(const SoundEntry& entry, std::ostream* os) {
    *os << entry.path;
}
} // namespace soundgen

namespace {

// The root of the build's output; catalog paths are relative and are appended to it.
const std::filesystem::path kGenerated = GHOSTRIDGE_GENERATED_ASSETS;

// What the game loads by name; the catalog must produce every one of them.
const std::vector<std::string> kShipped{"Sounds/BGM/MainBg.ogg",         "Sounds/BGM/GameBG.ogg",
                                        "Sounds/Effect/E_Button.wav",    "Sounds/Effect/E_CarUIMoveEnd.wav",
                                        "Sounds/Effect/E_CarBroken.wav", "Sounds/Effect/E_GameOverStar.wav",
                                        "Sounds/Effect/E_Star.wav",      "Sounds/Effect/E_LevelComplete.wav",
                                        "Sounds/Effect/E_CarLuoDi.wav",  "Sounds/Car/Engine1.wav",
                                        "Sounds/Car/Engine2.wav",        "Sounds/Car/Engine3.wav",
                                        "Sounds/Car/Engine4.wav",        "Sounds/Car/Engine5.wav",
                                        "Sounds/Car/Engine6.wav",        "Sounds/Car/Engine7.wav",
                                        "Sounds/Car/Engine8.wav"};

// A file that cannot be opened gives an empty vector, which Parse then rejects as too short.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Reads little-endian: the bytes 44 AC 00 00 give 0xAC44, or 44100. The top byte is widened to
// unsigned before the shift, since a value of 128 or more shifted by 24 would not fit a signed
// int. The caller makes sure four bytes are there.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// A WAV file read independently of the writer: walks the RIFF chunks.
struct Wav {
    // Stays false until the samples have been read in full; until then problem says what went
    // wrong.
    bool valid = false;
    std::string problem;
    int format = 0;
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
    std::vector<std::vector<float>> samples; // per channel, in [-1, 1]

    // Both readers give every channel the same length, so the first one stands for all.
    std::size_t Frames() const { return samples.empty() ? 0 : samples[0].size(); }
    float Seconds() const { return sampleRate == 0 ? 0.0f : static_cast<float>(Frames()) / sampleRate; }
};

// Checks the header, then goes from chunk to chunk, skipping ids it does not use. Reading goes on
// after the data chunk, so a broken chunk later in the file still sets problem, which callers see
// in their failure text.
Wav Parse(const std::vector<std::uint8_t>& b) {
    Wav wav;
    // The length test comes first, so the two tags are never sliced out of a shorter buffer.
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        wav.problem = "not a RIFF/WAVE file";
        return wav;
    }
    // The stored size leaves out the 8 bytes of the RIFF tag and of the size field itself, so a
    // 52-byte file stores 44.
    if (U32(b, 4) + 8 != b.size()) {
        wav.problem = "RIFF size does not match the file";
        return wav;
    }
    bool haveFormat = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + at, b.begin() + at + 4);
        const std::uint32_t size = U32(b, at + 4);
        const std::size_t body = at + 8;
        if (body + size > b.size()) {
            wav.problem = "chunk " + id + " runs past the end";
            return wav;
        }
        // The first 16 bytes hold all the fields used here. The byte rate and block align at
        // offsets 8 to 13 are skipped.
        if (id == "fmt " && size >= 16) {
            wav.format = U16(b, body);
            wav.channels = U16(b, body + 2);
            wav.sampleRate = static_cast<int>(U32(b, body + 4));
            wav.bits = U16(b, body + 14);
            haveFormat = true;
        } else if (id == "data" && haveFormat && wav.bits == 16 && wav.channels > 0) {
            // Two bytes per sample and one sample per channel: 12 bytes of stereo are 3 frames. An
            // incomplete last frame is dropped by the division.
            const std::size_t frames = size / (2u * wav.channels);
            wav.samples.assign(wav.channels, std::vector<float>(frames));
            for (std::size_t f = 0; f < frames; ++f) {
                for (int c = 0; c < wav.channels; ++c) {
                    // Samples are interleaved by frame, so in stereo frame 1 of channel 1 is
                    // sample 3, at body + 6. The cast to a signed type turns 0x8000 into -32768,
                    // which scales to exactly -1.
                    const auto v = static_cast<std::int16_t>(U16(b, body + 2 * (f * wav.channels + c)));
                    wav.samples[c][f] = v / 32768.0f;
                }
            }
            wav.valid = true;
        }
        // RIFF chunks start on even offsets: a 5-byte body is followed by one pad byte that its
        // size does not count.
        at = body + size + (size & 1u);
    }
    if (!wav.valid) {
        wav.problem = "no 16-bit data chunk after a format chunk";
    }
    return wav;
}

// Turns a linear gain into decibels, so 0.5 gives about -6. The floor of 1e-9 makes silence read
// -180 instead of minus infinity, which keeps comparisons meaningful.
float Db(double gain) {
    return static_cast<float>(20.0 * std::log10(std::max(gain, 1e-9)));
}

// Pools the squares of all channels into one mean. With no samples the divisor becomes 1 and the
// result is the floor of Db.
float RmsDb(const Wav& wav) {
    double sum = 0.0;
    std::size_t n = 0;
    for (const auto& channel : wav.samples) {
        for (float v : channel) {
            sum += static_cast<double>(v) * v;
        }
        n += channel.size();
    }
    return Db(std::sqrt(sum / std::max<std::size_t>(n, 1)));
}

// Looks at the stored samples alone; the peak of the wave between them comes from Meter.
float PeakDb(const Wav& wav) {
    float peak = 0.0f;
    for (const auto& channel : wav.samples) {
        for (float v : channel) {
            peak = std::max(peak, std::fabs(v));
        }
    }
    return Db(peak);
}

// What a loudness meter (libebur128, ITU-R BS.1770) reads from a decoded file: the integrated
// loudness, the loudest 400 ms (a short effect read inside 400 ms of silence either side) and
// the true peak between samples.
struct Levels {
    // -200 lies far below a usable reading, so the first finite momentary loudness replaces it.
    double integrated = -200;
    double loudest = -200;
    double truePeak = -200;
};

Levels Meter(const Wav& wav) {
    Levels out;
    const auto channels = static_cast<unsigned>(wav.channels);
    // The integrated mode includes the momentary one, which the loop below queries after each hop.
    ebur128_state* st = ebur128_init(channels, static_cast<unsigned long>(wav.sampleRate),
                                     EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    // At 44100 Hz the padding is 17640 frames, the 400 ms of one momentary window, and a hop is
    // 441 frames or 10 ms. A clip shorter than the window therefore lies wholly inside it at some
    // hop.
    const std::size_t pad = static_cast<std::size_t>(wav.sampleRate) * 4 / 10;
    const std::size_t hop = static_cast<std::size_t>(wav.sampleRate) / 100;
    const std::size_t total = pad + wav.Frames() + pad;
    std::vector<float> chunk(hop * channels);
    for (std::size_t at = 0; at < total; at += hop) {
        // The last hop may be shorter, so that exactly total frames are fed.
        const std::size_t n = std::min(hop, total - at);
        for (std::size_t f = 0; f < n; ++f) {
            const std::size_t frame = at + f;
            for (unsigned c = 0; c < channels; ++c) {
                chunk[f * channels + c] =
                    frame >= pad && frame < pad + wav.Frames() ? wav.samples[c][frame - pad] : 0.0f;
            }
        }
        ebur128_add_frames_float(st, chunk.data(), n);
        double momentary = 0;
        // Until 400 ms have been fed the window is not full. Pure silence reads as minus infinity
        // and is passed over.
        if (at + n >= pad && ebur128_loudness_momentary(st, &momentary) == EBUR128_SUCCESS &&
            std::isfinite(momentary)) {
            out.loudest = std::max(out.loudest, momentary);
        }
    }
    ebur128_loudness_global(st, &out.integrated);
    double peak = 0;
    for (unsigned c = 0; c < channels; ++c) {
        double v = 0;
        // The library gives a linear peak per channel; the loudest channel counts and is converted
        // to decibels at the end.
        ebur128_true_peak(st, c, &v);
        peak = std::max(peak, v);
    }
    ebur128_destroy(&st);
    out.truePeak = Db(peak);
    return out;
}

// 99th percentile of the step between neighbouring samples.
float TypicalStep(const std::vector<float>& x) {
    std::vector<float> steps;
    steps.reserve(x.size());
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
        steps.push_back(std::fabs(x[i + 1] - x[i]));
    }
    // With 100 steps this is index 99, the largest; with 1000 it is index 990. The input needs at
    // least two samples, or there is no step to point at.
    const auto at = steps.begin() + static_cast<long>(steps.size() * 99 / 100);
    // Puts just the wanted element in its sorted place, which is cheaper than sorting millions of
    // steps.
    std::nth_element(steps.begin(), at, steps.end());
    return *at;
}

// An Ogg file read through the game's decoder, in the shape of a 16-bit WAV.
Wav DecodeOgg(const std::filesystem::path& path) {
    Wav wav;
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    VorbisDecoder decoder;
    // The decoder gets the problem text to fill in, and valid is still false on this return.
    if (!decoder.Open(std::string(bytes.begin(), bytes.end()), wav.problem))
        return wav;
    // These two are set, not read from the file: the decoder delivers 16-bit samples, so the
    // format checks shared with the WAV files hold for Ogg music as well.
    wav.format = 1;
    wav.bits = 16;
    wav.channels = decoder.channels();
    wav.sampleRate = decoder.sampleRate();
    wav.samples.resize(static_cast<std::size_t>(wav.channels));
    // Read counts in frames, so the buffer has room for 4096 samples of every channel.
    std::vector<int16_t> chunk(4096 * static_cast<std::size_t>(wav.channels));
    for (;;) {
        const long got = decoder.Read(chunk.data(), 4096, wav.problem);
        // A failure midway leaves the samples read so far but not the valid flag, so a damaged
        // file is not measured as a shorter one.
        if (got < 0)
            return wav;
        if (got == 0)
            break;
        for (long f = 0; f < got; ++f)
            for (int c = 0; c < wav.channels; ++c)
                wav.samples[static_cast<std::size_t>(c)].push_back(
                    chunk[static_cast<std::size_t>(f * wav.channels + c)] / 32768.0f);
    }
    wav.valid = true;
    return wav;
}

Wav LoadGenerated(const std::string& path) {
    const std::filesystem::path file = kGenerated / path;
    // A fatal assertion cannot be used in a function that returns a value, so a missing file is
    // recorded here and loading carries on.
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    return file.extension() == ".ogg" ? DecodeOgg(file) : Parse(ReadBytes(file));
}

class GeneratedSounds : public testing::TestWithParam<SoundEntry> {
protected:
    Wav Load() const { return LoadGenerated(GetParam().path); }
};

// GoogleTest accepts letters, digits and underscores in these names and needs them unique. The
// stem alone is used, so Sounds/Effect/E_Star.wav becomes E_Star, and two entries with the same
// stem in different folders would collide.
std::string EntryName(const testing::TestParamInfo<SoundEntry>& info) {
    std::string name = std::filesystem::path(info.param.path).stem().string();
    // The cast is needed because isalnum is undefined for negative char values.
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

} // namespace

TEST(SoundCatalog, ProducesEveryShippedSoundOnce) {
    std::vector<std::string> produced;
    for (const SoundEntry& e : SoundCatalog::Entries()) {
        produced.push_back(e.path);
    }
    std::vector<std::string> expected = kShipped;
    // Sorting makes catalog order irrelevant while keeping duplicates, so a missing, an extra and
    // a repeated path each fail the comparison.
    std::sort(produced.begin(), produced.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(produced, expected);
}

TEST(SoundCatalog, GeneratedFilesStayWithinTheSizeBudget) {
    std::uintmax_t total = 0;
    for (const std::string& path : kShipped) {
        // Must come before file_size, which throws if the file is missing.
        ASSERT_TRUE(std::filesystem::exists(kGenerated / path)) << path;
        total += std::filesystem::file_size(kGenerated / path);
    }
    EXPECT_LT(total, 15u * 1024u * 1024u);
}

TEST_P(GeneratedSounds, Is16BitOfSensibleLength) {
    const Wav wav = Load();
    ASSERT_TRUE(wav.valid) << wav.problem;
    EXPECT_EQ(wav.format, 1);
    EXPECT_EQ(wav.bits, 16);
    EXPECT_EQ(wav.sampleRate, 44100);
    // Length limits depend on the kind. A new SoundKind would pass through here unchecked until it
    // gets its own case.
    switch (GetParam().kind) {
    case SoundKind::kMusic:
        EXPECT_TRUE(wav.channels == 1 || wav.channels == 2);
        EXPECT_GE(wav.Seconds(), 30.0f);
        EXPECT_LE(wav.Seconds(), 60.0f);
        break;
    case SoundKind::kEngine:
        EXPECT_EQ(wav.channels, 1);
        EXPECT_GE(wav.Seconds(), 0.9f);
        EXPECT_LE(wav.Seconds(), 2.1f);
        break;
    case SoundKind::kEffect:
        EXPECT_EQ(wav.channels, 1);
        EXPECT_GE(wav.Seconds(), 0.05f);
        EXPECT_LE(wav.Seconds(), 3.0f);
        break;
    }
}

// Played as it is written (the Ogg music decoded), no clip comes within 1 dB of full scale,
// between its samples either: a resampler or a converter rebuilds the wave there.
TEST_P(GeneratedSounds, IsAudibleAndNeverClips) {
    const Wav wav = Load();
    ASSERT_TRUE(wav.valid) << wav.problem;
    EXPECT_LE(PeakDb(wav), -1.0f);
    EXPECT_LE(Meter(wav).truePeak, -1.0);
    // The RMS covers the whole clip, fading tail included, so effects are allowed 10 dB less than
    // the looped sounds.
    EXPECT_GT(RmsDb(wav), GetParam().kind == SoundKind::kEffect ? -40.0f : -30.0f);
    for (const auto& channel : wav.samples) {
        // Averaged per channel, so opposite offsets on left and right cannot cancel. The limit of
        // 0.002 is about 65 steps of 16 bits.
        double sum = 0.0;
        for (float v : channel) {
            sum += v;
        }
        EXPECT_LT(std::fabs(sum / channel.size()), 0.002) << "DC offset";
    }
}

TEST_P(GeneratedSounds, LoopsWithoutAClickOrStartsAndEndsInSilence) {
    const Wav wav = Load();
    ASSERT_TRUE(wav.valid) << wav.problem;
    for (const auto& x : wav.samples) {
        if (GetParam().kind == SoundKind::kEffect) {
            EXPECT_LE(std::fabs(x.front()), 0.002f);
            EXPECT_LE(std::fabs(x.back()), 0.002f);
        } else {
            // Playing on from the last sample into the first must be an ordinary step.
            EXPECT_LE(std::fabs(x.front() - x.back()), 3.0f * TypicalStep(x));
        }
    }
}

// Runs each TEST_P above for every catalog entry, so a sound added to the catalog is covered
// without a change here.
INSTANTIATE_TEST_SUITE_P(Every, GeneratedSounds, testing::ValuesIn(SoundCatalog::Entries()), EntryName);

// One loudness for both music loops, so going from the menu into a race changes the piece, not
// the volume; and every effect set against it: the race's cues about as loud as the music they
// play over (heard, never startling), the menu's ticks well under it, every car's engine as
// loud as the others'.
TEST(SoundLevels, TheMusicSitsAtItsTargetAndTheEffectsAreBalancedAgainstIt) {
    // In LUFS. The bands below are measured from this fixed figure, not from the music's own
    // reading, which may differ from it by up to 1.
    constexpr double kMusicTarget = -16.0;
    for (const char* path : {"Sounds/BGM/MainBg.ogg", "Sounds/BGM/GameBG.ogg"}) {
        const Wav wav = LoadGenerated(path);
        ASSERT_TRUE(wav.valid) << path << ": " << wav.problem;
        EXPECT_NEAR(Meter(wav).integrated, kMusicTarget, 1.0) << path;
    }
    struct Band {
        const char* path;
        double low; // LU from the music
        double high;
    };
    const Band bands[] = {
        {"Sounds/Effect/E_Star.wav", -3, 3},          {"Sounds/Effect/E_LevelComplete.wav", -3, 3},
        {"Sounds/Effect/E_CarBroken.wav", -3, 4},     {"Sounds/Effect/E_GameOverStar.wav", -4, 2},
        {"Sounds/Effect/E_CarLuoDi.wav", -6, 0},      {"Sounds/Effect/E_Button.wav", -18, -8},
        {"Sounds/Effect/E_CarUIMoveEnd.wav", -20, -8}};
    for (const Band& b : bands) {
        const Wav wav = LoadGenerated(b.path);
        ASSERT_TRUE(wav.valid) << b.path << ": " << wav.problem;
        // A star effect whose loudest 400 ms read -18 LUFS is at -2 LU, inside its band of -3 to
        // 3.
        const double lu = Meter(wav).loudest - kMusicTarget;
        EXPECT_GE(lu, b.low) << b.path;
        EXPECT_LE(lu, b.high) << b.path;
    }
    // The starting values are at opposite ends of the scale, so the first engine's reading
    // replaces both.
    double quietest = 0, loudest = -200;
    for (int car = 1; car <= 8; ++car) {
        const std::string path = "Sounds/Car/Engine" + std::to_string(car) + ".wav";
        const Wav wav = LoadGenerated(path);
        ASSERT_TRUE(wav.valid) << path << ": " << wav.problem;
        const double lufs = Meter(wav).loudest; // a steady loop: its loudness in any window
        quietest = std::min(quietest, lufs);
        loudest = std::max(loudest, lufs);
        EXPECT_LE(lufs, kMusicTarget + 1.0) << path;
    }
    EXPECT_LE(loudest - quietest, 1.0) << "one car's engine louder than another's";
}

// Same bytes every build: a render in this process matches a fresh one and the file the
// build wrote in another process. The music takes longest, so only the short clips here.
TEST(SoundDeterminism, ShortClipsRenderToTheSameBytesAsTheBuild) {
    for (const SoundEntry& e : SoundCatalog::Entries()) {
        if (e.kind == SoundKind::kMusic) {
            continue;
        }
        // Two renders in a row reveal state carried from one call to the next, such as a random
        // generator that is not seeded afresh.
        const std::vector<std::uint8_t> first = WavWriter::Encode(e.render());
        const std::vector<std::uint8_t> second = WavWriter::Encode(e.render());
        EXPECT_EQ(first, second) << e.path;
        EXPECT_EQ(first, ReadBytes(kGenerated / e.path)) << e.path;
    }
}

// A looped effect must sound as if the loop had been playing for ever: its output equals
// the last period of a long run of the same loop, including at frame 0.
TEST(LoopRendering, EffectsStartInTheStateTheEndOfTheLoopLeaves) {
    const std::size_t period = 200000;
    std::vector<float> input(period, 0.0f);
    // Sound in just the last 3000 frames means that what is heard at the start of the loop can
    // come from the wrapped tail alone.
    for (std::size_t i = period - 3000; i < period; ++i) {
        input[i] = std::sin(0.05f * static_cast<float>(i)); // a burst whose tail wraps
    }
    // Each effect comes in two equal instances, so the state RenderLoop leaves behind cannot reach
    // the reference run.
    soundgen::Reverb reverbA(0.82f, 0.35f);
    soundgen::Reverb reverbB(0.82f, 0.35f);
    soundgen::PingPongDelay delayA(2000, 0.4f, 2500.0f);
    soundgen::PingPongDelay delayB(2000, 0.4f, 2500.0f);
    const std::vector<std::pair<soundgen::StereoEffect*, soundgen::StereoEffect*>> effects{
        {&reverbA, &reverbB}, {&delayA, &delayB}};
    for (const auto& [looped, reference] : effects) {
        const Clip out = looped->RenderLoop(input);
        float left = 0.0f;
        float right = 0.0f;
        std::vector<float> steady(period);
        // The passes run without a reset and each overwrites steady, so the comparison uses the
        // fourth, after three periods in which the effect could settle.
        for (int pass = 0; pass < 4; ++pass) {
            for (std::size_t i = 0; i < period; ++i) {
                reference->Process(input[i], left, right);
                steady[i] = left;
            }
        }
        float worst = 0.0f;
        for (std::size_t i = 0; i < period; ++i) {
            worst = std::max(worst, std::fabs(out.At(i, 0) - steady[i]));
        }
        EXPECT_LT(worst, 1e-4f);
        // Guards against a hollow match: an output that is silent at the start would show nothing
        // about wrapping.
        EXPECT_GT(std::fabs(out.At(0, 0)), 1e-4f) << "the wrapped tail should be sounding at frame 0";
    }
}

TEST(LoopRendering, VoicesWrapPastTheLoopEndOnlyWhenAsked) {
    const std::vector<float> voice{1.0f, 2.0f, 3.0f, 4.0f};
    Clip looped(1, 5);
    // Starting at frame 3 of 5, the voice puts 1 and 2 on frames 3 and 4, then 3 and 4 on frames 0
    // and 1.
    looped.AddVoice(voice, 3, 1.0f, 1.0f, true);
    EXPECT_EQ(looped.Samples(), (std::vector<float>{3.0f, 4.0f, 0.0f, 1.0f, 2.0f}));
    Clip cut(2, 5);
    // Left is scaled by 0.5 and right by 2, so the first two voice samples become the pairs 0.5, 2
    // and 1, 4. The other two fall past the end and are dropped.
    cut.AddVoice(voice, 3, 0.5f, 2.0f, false);
    EXPECT_EQ(cut.Samples(), (std::vector<float>{0, 0, 0, 0, 0, 0, 0.5f, 2.0f, 1.0f, 4.0f}));
}

TEST(WavWriter, EncodesQuantizesAndClampsSamples) {
    Clip clip(2, 3);
    // Interleaved, so the three frames are (0, 1), (-1, 0.5) and (2, -3); the last one is out of
    // range on both channels.
    clip.Samples() = {0.0f, 1.0f, -1.0f, 0.5f, 2.0f, -3.0f};
    const Wav wav = Parse(WavWriter::Encode(clip));
    ASSERT_TRUE(wav.valid) << wav.problem;
    EXPECT_EQ(wav.channels, 2);
    ASSERT_EQ(wav.Frames(), 3u);
    EXPECT_FLOAT_EQ(wav.samples[0][0], 0.0f);
    // The writer scales by 32767 while Parse divides by 32768, so full scale comes back slightly
    // under 1. A half gives 16383.5, which must round to 16384.
    EXPECT_FLOAT_EQ(wav.samples[1][0], 32767 / 32768.0f);
    EXPECT_FLOAT_EQ(wav.samples[0][1], -32767 / 32768.0f);
    EXPECT_FLOAT_EQ(wav.samples[1][1], 16384 / 32768.0f);
    EXPECT_FLOAT_EQ(wav.samples[0][2], 32767 / 32768.0f);
    EXPECT_FLOAT_EQ(wav.samples[1][2], -32767 / 32768.0f);
}

TEST(WavWriter, ReportsAFolderThatCannotBeCreated) {
    // The process id keeps test processes running side by side out of each other's folder.
    const std::filesystem::path dir = testing::TempDir() + "soundgen_blocked-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A regular file stands where a folder is needed, so creating sub below it fails whatever
    // rights the test runs with. The temporary stream closes at the end of the statement, so the
    // file is there before Write is called.
    std::ofstream(dir / "file") << "x";
    std::string error;
    EXPECT_FALSE(WavWriter::Write(dir / "file" / "sub" / "a.wav", Clip(1, 4), error));
    EXPECT_NE(error.find("file"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}
