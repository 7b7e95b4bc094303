// Reading clips: the WAV chunk walker over real files and hand-built damaged ones, Ogg
// Vorbis, and folders listed through Resources.

#include "AudioTestSupport.h"

#include "platform/audio/AudioClipLoader.h"
#include "platform/core/Resources.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// Checks clip reading with sound files loaded by resource name and with WAV bytes assembled in
// memory. The writers build on one another: Put16 and Put32 emit numbers, Chunk wraps a body, Fmt
// and Pcm16 produce the two chunks a WAV needs, and Riff puts the file header in front. PeakOf
// finds the largest absolute sample, scaling 16-bit values by 32768 so that both storage kinds
// compare against the same bounds. The fixture holds an audio engine for the length of each test.
float PeakOf(const AudioClip& c) {
    float peak = 0;
    if (c.isFloat())
        for (float f : c.pcmFloat())
            peak = std::max(peak, std::fabs(f));
    else
        for (int16_t s : c.pcm16())
            peak = std::max(peak, std::fabs(s / 32768.0f));
    return peak;
}

// A little WAV writer for the cases no tool writes on purpose.
void Put16(std::string& s, uint32_t v) {
    // Low byte first, as WAV requires: 8000 is 0x1F40 and is written as 40 1F. Bits above the
    // lower sixteen are dropped.
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
    // The low half goes first, which keeps all four bytes in little-endian order.
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
// The size field counts the body without its pad byte: "abc" is written with size 3 but takes 12
// bytes in all. Passing pad as false leaves an odd body unpadded. The id must supply four
// characters.
std::string Chunk(const char* id, const std::string& body, bool pad = true) {
    std::string s(id, 4);
    Put32(s, static_cast<uint32_t>(body.size()));
    s += body;
    if (pad && body.size() % 2)
        s += '\0';
    return s;
}
std::string Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    std::string b;
    // Bytes per frame, a frame being one sample for each channel: 2 channels of 16 bits give 4.
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    // Bytes per second: 8000 frames of 4 bytes make 32000.
    Put32(b, rate * align);
    Put16(b, align);
    Put16(b, bits);
    return Chunk("fmt ", b);
}
std::string Pcm16(std::initializer_list<int16_t> samples) {
    std::string b;
    for (int16_t v : samples)
        Put16(b, static_cast<uint16_t>(v));
    return Chunk("data", b);
}
std::string Riff(const std::string& chunks) {
    std::string s = "RIFF";
    // The RIFF size covers "WAVE" and the chunks but not the eight bytes of the id and the size
    // itself.
    Put32(s, static_cast<uint32_t>(4 + chunks.size()));
    return s + "WAVE" + chunks;
}

class AudioClipLoaderTest : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = MakeAudioEngine();
};

} // namespace

TEST_F(AudioClipLoaderTest, ReadsEveryWavSampleFormat) {
    struct Case {
        const char* path;
        int channels, frequency, frames;
        bool isFloat;
    };
    // sox wrote these: 24-bit as WAVE_FORMAT_EXTENSIBLE, float with a fact chunk.
    const Case cases[] = {
        {"Formats/pcm8_mono", 1, 8000, 800, false},
        {"Formats/pcm16_stereo", 2, 11025, 551, false},
        {"Formats/pcm24_mono", 1, 8000, 800, true},
        {"Formats/float32_mono", 1, 8000, 800, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto clip = Resources::Load<AudioClip>(c.path);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.frequency);
        // One frame of slack, because a duration need not be a whole number of frames: 0.05 s at
        // 11025 Hz is 551.25.
        EXPECT_NEAR(clip->samples(), c.frames, 1);
        EXPECT_EQ(clip->isFloat(), c.isFloat);
        EXPECT_NEAR(clip->length(), static_cast<float>(c.frames) / static_cast<float>(c.frequency), 1e-3);
        // A half-scale sine: wrong widths, signs or byte orders land far from 0.5.
        EXPECT_NEAR(PeakOf(*clip), 0.5f, 0.02f);
    }
}

TEST_F(AudioClipLoaderTest, WalksChunksAndRejectsDamagedFiles) {
    struct Case {
        const char* what;
        std::string bytes;
        int frames; // -1: rejected
        const char* errorPart;
    };
    const std::string fmt16 = Fmt(1, 1, 8000, 16);
    // Two rows rest on byte counts. Three 16-bit samples in stereo are 6 bytes, which is one frame
    // of 4 and a remainder that is dropped. The cut file is 52 bytes when whole (12 header, 24
    // fmt, 16 data), so 50 leaves 6 of the 8 sample bytes its chunk announces.
    const Case cases[] = {
        {"plain", Riff(fmt16 + Pcm16({1, 2, 3})), 3, ""},
        // An odd-sized chunk before fmt must be skipped with its pad byte.
        {"odd LIST first", Riff(Chunk("LIST", "abc") + fmt16 + Pcm16({1, 2})), 2, ""},
        {"chunks after data", Riff(fmt16 + Pcm16({1, 2, 3, 4}) + Chunk("cue ", "12345678")), 4, ""},
        {"last odd chunk unpadded", Riff(fmt16 + Pcm16({7}) + Chunk("note", "x", false)), 1, ""},
        {"partial last frame dropped", Riff(Fmt(1, 2, 8000, 16) + Pcm16({1, 2, 3})), 1, ""},
        {"not RIFF", std::string("RIFX") + std::string(40, '\0'), -1, "not a RIFF WAVE"},
        {"empty", "", -1, "not a RIFF WAVE"},
        {"no fmt", Riff(Pcm16({1, 2})), -1, "no fmt chunk"},
        {"no data", Riff(fmt16), -1, "no data chunk"},
        {"short fmt", Riff(Chunk("fmt ", "abcd") + Pcm16({1})), -1, "fmt chunk is too short"},
        {"three channels", Riff(Fmt(1, 3, 8000, 16) + Pcm16({1, 2, 3})), -1, "3 channels"},
        {"ADPCM", Riff(Fmt(2, 1, 8000, 16) + Pcm16({1, 2})), -1, "unsupported sample format"},
        {"zero rate", Riff(Fmt(1, 1, 0, 16) + Pcm16({1})), -1, "out of range"},
        {"empty data", Riff(fmt16 + Chunk("data", "")), -1, "no samples"},
        {"data cut short", Riff(fmt16 + Pcm16({1, 2, 3, 4})).substr(0, 50), -1, "truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto clip = AudioClipLoader::DecodeWav(c.bytes, "x", error);
        if (c.frames < 0) {
            EXPECT_EQ(clip, nullptr);
            // The message has to name the cause, since a null clip alone would also pass if the
            // file were rejected for another reason.
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        } else {
            ASSERT_NE(clip, nullptr) << error;
            EXPECT_EQ(clip->samples(), c.frames);
        }
    }
    // The samples themselves, in order, after skipped chunks.
    std::string error;
    // -5 checks the sign and 300 needs both of its bytes, so a swapped or shifted read would
    // change the values.
    auto clip = AudioClipLoader::DecodeWav(Riff(Chunk("LIST", "abc") + fmt16 + Pcm16({-5, 300})), "x", error);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->pcm16(), (std::vector<int16_t>{-5, 300}));
}

TEST_F(AudioClipLoaderTest, DamagedFileIsOneClearLineAndNoClip) {
    // Drops earlier log lines so that the matches below come from these loads.
    Debug::ClearLines();
    EXPECT_EQ(Resources::Load<AudioClip>("Formats/truncated"), nullptr);
    // The log names the file with its extension, though the request left it out.
    EXPECT_TRUE(Debug::HasLineContaining("AudioClip 'Formats/truncated.wav': the data chunk claims"));
    EXPECT_EQ(Resources::Load<AudioClip>("Formats/garbage"), nullptr);
    EXPECT_TRUE(Debug::HasLineContaining("AudioClip 'Formats/garbage.wav'"));
}

TEST_F(AudioClipLoaderTest, OggVorbisLoadsWithItsLength) {
    auto clip = Resources::Load<AudioClip>("Formats/tone");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "tone");
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_NEAR(clip->length(), 0.2f, 0.005f);
    // Vorbis is lossy, so the peak gets only a lower bound, not the narrow range used for WAV.
    EXPECT_GT(PeakOf(*clip), 0.5f);

    std::string error;
    // Starting with the Ogg signature is not enough: the rest must decode too.
    EXPECT_EQ(AudioClipLoader::DecodeOgg("OggS but not really", "x", error), nullptr);
    EXPECT_NE(error.find("Ogg Vorbis"), std::string::npos);
}

TEST_F(AudioClipLoaderTest, LoadAllListsTheClipsOfAFolderByName) {
    auto clips = Resources::LoadAll<AudioClip>("Sounds/Effect");
    ASSERT_EQ(clips.size(), 2u); // notes.txt is not a clip
    // The result is ordered by name, so the indices can be relied on.
    EXPECT_EQ(clips[0]->name(), "E_Beep");
    EXPECT_EQ(clips[1]->name(), "E_Chime");
    EXPECT_EQ(clips[0]->resourcePath(), "Sounds/Effect/E_Beep");
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(Resources::LoadAll<AudioClip>("Sounds/Missing").empty());
}
