// Ogg Vorbis through the reference decoder: a real clip decodes and rewinds to the same
// samples; damaged clips (two that crashed the old decoder, cut and scrambled copies of a
// good one) are refused with one line naming the file, and nothing else goes wrong.

#include "AudioTestSupport.h"

#include "platform/audio/AudioClipLoader.h"
#include "platform/audio/VorbisDecoder.h"
#include "platform/core/Resources.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks Ogg Vorbis decoding at three levels: the decoder itself, the loader that turns bytes into
// a clip, and a folder load through the engine's resources. The fixtures are read into memory
// whole, and damaged inputs are made by cutting or altering a good one. The decoder tests follow
// one object through open, read to the end and rewind, and also check what it answers after a
// failed open. The folder test starts its own engine on a separate asset root.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(GHOSTRIDGE_TEST_FIXTURES "/audio/Formats/") + name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Returns samples, not frames, cut to what the decoder gave, so an empty result marks the end. A
// failed read reports -1, which is clamped to zero so that the resize cannot become huge.
std::vector<int16_t> ReadFrames(VorbisDecoder& d, long frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames * d.channels()));
    std::string error;
    const long got = d.Read(out.data(), frames, error);
    EXPECT_GE(got, 0) << error;
    out.resize(static_cast<size_t>(std::max(got, 0L) * d.channels()));
    return out;
}

} // namespace

TEST(VorbisDecoderTest, DecodesToTheEndAndRewindsToTheSameSamples) {
    VorbisDecoder d;
    std::string error;
    ASSERT_TRUE(d.Open(ReadFixture("tone.ogg"), error)) << error;
    EXPECT_EQ(d.channels(), 1);
    EXPECT_EQ(d.sampleRate(), 22050);
    EXPECT_NEAR(static_cast<double>(d.totalFrames()), 0.2 * 22050, 0.005 * 22050);

    const std::vector<int16_t> first = ReadFrames(d, 1000);
    ASSERT_EQ(first.size(), 1000u);
    long total = 1000;
    for (;;) {
        const auto more = ReadFrames(d, 777);
        if (more.empty())
            break;
        // Adds samples to a frame count, which works because this clip is mono.
        total += static_cast<long>(more.size());
    }
    EXPECT_EQ(total, d.totalFrames());

    // Rewinding is tried after the end was reached, and must give back the very first block.
    ASSERT_TRUE(d.Rewind(error)) << error;
    EXPECT_EQ(ReadFrames(d, 1000), first);
}

TEST(VorbisDecoderTest, RefusesWhatIsNotAStream) {
    VorbisDecoder d;
    std::string error;
    EXPECT_FALSE(d.Open("", error));
    EXPECT_FALSE(d.Open("OggS but not really", error));
    EXPECT_NE(error.find("Ogg Vorbis"), std::string::npos);
    int16_t buffer[8];
    EXPECT_EQ(d.Read(buffer, 4, error), -1);
    EXPECT_FALSE(d.Rewind(error));
}

// Each damaged input is decoded whole; under the sanitizer build a memory fault fails here.
TEST(VorbisDecoderTest, DamagedClipsAreRefusedOrDecodeSafely) {
    const std::string good = ReadFixture("tone.ogg");
    ASSERT_GT(good.size(), 1000u);
    struct Case {
        std::string label;
        std::string bytes;
    };
    // The two crash files must stay first, since the checks below pick them by index.
    std::vector<Case> cases = {
        {"crash-invalid-free", ReadFixture("crash-invalid-free.ogg")},
        {"crash-munmap", ReadFixture("crash-munmap.ogg")},
    };
    // The cuts run from a bare "OggS" mark to a file lacking only its last three bytes.
    for (size_t cut : {4ul, 28ul, 60ul, 200ul, good.size() / 2, good.size() - 3})
        cases.push_back({"cut at " + std::to_string(cut), good.substr(0, cut)});
    for (size_t at : {30ul, 45ul, 100ul, 300ul, 1500ul, good.size() - 40}) {
        std::string b = good;
        // XOR with a nonzero value changes each of the eight bytes, and the bound keeps the loop
        // inside the file.
        for (size_t i = at; i < std::min(b.size(), at + 8); ++i)
            b[i] = static_cast<char>(b[i] ^ 0x5A);
        cases.push_back({"scrambled at " + std::to_string(at), b});
    }
    // A fixture that cannot be opened reads as an empty string, which would be refused too and
    // prove nothing.
    ASSERT_FALSE(cases[0].bytes.empty());
    ASSERT_FALSE(cases[1].bytes.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        auto clip = AudioClipLoader::DecodeOgg(c.bytes, "x", error);
        // Either outcome passes: a refusal must give a reason, and a decoded clip must hold whole
        // frames.
        if (!clip)
            EXPECT_FALSE(error.empty());
        else
            EXPECT_EQ(clip->pcm16().size() % static_cast<size_t>(clip->channels()), 0u);
    }
    // The two reproducers must be refused outright, not half-played.
    std::string error;
    EXPECT_EQ(AudioClipLoader::DecodeOgg(cases[0].bytes, "x", error), nullptr);
    EXPECT_EQ(AudioClipLoader::DecodeOgg(cases[1].bytes, "x", error), nullptr);
}

// A stream that turns out damaged part way through (here: a second, stereo stream chained after a
// mono one) is marked failed at that point: every later read stops at once, whatever it asks for.
TEST(VorbisDecoderTest, AStreamThatFailsPartWayIsMarkedFailedAndLaterReadsStop) {
    VorbisDecoder d;
    std::string error;
    ASSERT_TRUE(d.Open(ReadFixture("chained-mono-then-stereo.ogg"), error)) << error;
    EXPECT_EQ(d.channels(), 1);
    std::vector<int16_t> buffer(4096);
    long n = 0, total = 0; // what was decoded before the failure
    while ((n = d.Read(buffer.data(), 64, error)) > 0)
        total += n;
    ASSERT_EQ(n, -1);
    (void)total;
    EXPECT_NE(error.find("changes its channels"), std::string::npos) << error;
    buffer.assign(buffer.size(), 7);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d.Read(buffer.data(), 1024, error), -1);
        EXPECT_EQ(error, "the stream failed earlier");
    }
    EXPECT_EQ(buffer, std::vector<int16_t>(buffer.size(), 7)) << "nothing more is decoded";
}

TEST(VorbisDecoderTest, ADamagedClipInAFolderIsOneLineNamingItAndTheRestLoad) {
    Debug::SetEchoToStderr(false);
    EngineOptions o;
    o.assetsPath = GHOSTRIDGE_TEST_FIXTURES "/audio/Damaged";
    o.openLogFile = false;
    RegisterAudioComponents();
    Engine engine(o);
    // Cleared after the engine has started, so only lines from the load are counted.
    Debug::ClearLines();
    const auto clips = Resources::LoadAll<AudioClip>("Sounds/Effect");
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0]->name(), "E_Good");
    int lines = 0;
    for (const std::string& line : Debug::Lines())
        if (line.find("Sounds/Effect/E_Broken.ogg") != std::string::npos)
            ++lines;
    EXPECT_EQ(lines, 1);
}
