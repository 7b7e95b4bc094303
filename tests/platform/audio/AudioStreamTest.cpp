// Streamed music: a streamed clip gives exactly the samples of a whole decode of the same
// file, across its loop point, both from its decoder and as the loopback device mixes it; a
// stream damaged part way stops with one line naming the clip, and nothing else goes wrong.

#include "AudioTestSupport.h"

#include "platform/audio/AudioClipLoader.h"
#include "platform/audio/AudioStream.h"
#include "platform/audio/openal/OpenALAudioBackend.h"
#include "tools/soundgen/Clip.h"
#include "tools/soundgen/OggWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Stereo, a different tone on each side, encoded by the game's own encoder.
std::string EncodedStereo(float seconds) {
    const auto frames = static_cast<size_t>(seconds * soundgen::Clip::kSampleRate);
    soundgen::Clip clip(2, frames);
    for (size_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / soundgen::Clip::kSampleRate;
        clip.At(f, 0) = 0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * t));
        clip.At(f, 1) = 0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * 660 * t));
    }
    std::string error;
    const std::vector<std::uint8_t> bytes = soundgen::OggWriter::Encode(clip, 0.5f, error);
    EXPECT_FALSE(bytes.empty()) << error;
    return {bytes.begin(), bytes.end()};
}

std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(GHOSTRIDGE_TEST_FIXTURES "/audio/Formats/") + name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Everything the stream gives in reads of chunk frames, up to total frames or its end.
std::vector<int16_t> ReadAll(AudioStream& stream, long total, long chunk, bool loop) {
    std::vector<int16_t> out;
    std::vector<int16_t> buffer(static_cast<size_t>(chunk * stream.channels()));
    std::string error;
    while (static_cast<long>(out.size()) < total * stream.channels()) {
        const long got = stream.Read(buffer.data(), chunk, loop, error);
        EXPECT_GE(got, 0) << error;
        if (got <= 0)
            break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + got * stream.channels());
    }
    out.resize(std::min(out.size(), static_cast<size_t>(total * stream.channels())));
    return out;
}

} // namespace

TEST(AudioStreamTest, ReadsTheWholeDecodeAndLoopsWithoutASeam) {
    const std::string bytes = EncodedStereo(0.5f);
    std::string error;
    const auto whole = AudioClipLoader::DecodeOgg(bytes, "whole", error);
    ASSERT_TRUE(whole) << error;
    const auto streamed = AudioClipLoader::StreamOgg(bytes, "streamed", error);
    ASSERT_TRUE(streamed) << error;
    EXPECT_TRUE(streamed->isStreamed());
    EXPECT_TRUE(streamed->pcm16().empty());
    EXPECT_EQ(streamed->samples(), whole->samples());
    EXPECT_EQ(streamed->channels(), 2);

    // Unlooped: exactly the whole decode, then the end.
    AudioStream once;
    ASSERT_TRUE(once.Open(streamed, error)) << error;
    EXPECT_EQ(ReadAll(once, whole->samples() * 2L, 777, false), whole->pcm16());

    // Looped, in reads that straddle the loop point: the whole decode over and over.
    AudioStream looped;
    ASSERT_TRUE(looped.Open(streamed, error)) << error;
    const long total = whole->samples() * 5L / 2;
    const std::vector<int16_t> got = ReadAll(looped, total, 1000, true);
    ASSERT_EQ(got.size(), static_cast<size_t>(total) * 2);
    const std::vector<int16_t>& pcm = whole->pcm16();
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], pcm[i % pcm.size()])
            << "sample " << i << " (frame " << i / 2 << " of a " << whole->samples() << "-frame loop)";

    // Only Ogg music streams; a WAV under the music folder is read whole.
    EXPECT_TRUE(AudioClipLoader::IsStreamedPath("Sounds/BGM/GameBG"));
    EXPECT_FALSE(AudioClipLoader::IsStreamedPath("Sounds/Effect/E_Star"));
}

// The device mixes a streamed loop exactly as it mixes the same clip held whole, past the
// few buffers it keeps queued and across the loop point.
TEST(AudioStreamTest, TheLoopbackDeviceMixesAStreamedLoopAsTheWholeClip) {
    Debug::SetEchoToStderr(false);
    const std::string bytes = EncodedStereo(0.6f);
    std::string error;
    const auto whole = AudioClipLoader::DecodeOgg(bytes, "whole", error);
    const auto streamed = AudioClipLoader::StreamOgg(bytes, "streamed", error);
    ASSERT_TRUE(whole && streamed) << error;

    auto mix = [](std::shared_ptr<const AudioClip> clip) {
        std::string why;
        auto backend = OpenALAudioBackend::Open(OpenALAudioBackend::Target::Loopback, why);
        if (!backend)
            return std::vector<float>{};
        VoiceSettings looping;
        looping.loop = true;
        const VoiceId voice = backend->Play(std::move(clip), looping);
        EXPECT_NE(voice, 0u);
        // Frame-sized renders with the module's per-frame advance between them.
        std::vector<float> out;
        std::vector<float> frame(735 * AudioBackend::kRenderChannels);
        for (int i = 0; i < 150; ++i) {
            backend->Render(frame.data(), 735);
            out.insert(out.end(), frame.begin(), frame.end());
            backend->Advance(0.0);
        }
        EXPECT_EQ(backend->State(voice), VoiceState::Playing);
        return out;
    };
    const std::vector<float> fromWhole = mix(whole);
    if (fromWhole.empty())
        GTEST_SKIP() << "OpenAL loopback device unavailable here";
    const std::vector<float> fromStream = mix(streamed);
    ASSERT_EQ(fromStream.size(), fromWhole.size());
    EXPECT_GT(LeftRms(fromStream), 0.1);
    for (size_t i = 0; i < fromWhole.size(); ++i)
        ASSERT_NEAR(fromStream[i], fromWhole[i], 1e-6f) << "frame " << i / 2;
}

// A stream whose second half cannot be played (a chained link with another channel count)
// opens, plays its good part, then stops: Read says why, the device's voice ends with one
// line naming the clip, and playing it again does the same.
TEST(AudioStreamTest, AStreamDamagedPartWayStopsWithOneLineNamingTheClip) {
    Debug::SetEchoToStderr(false);
    const std::string bytes = EncodedStereo(1.5f) + ReadFixture("tone.ogg");
    std::string error;
    const auto clip = AudioClipLoader::StreamOgg(bytes, "GameBG", error);
    ASSERT_TRUE(clip) << error;

    AudioStream stream;
    ASSERT_TRUE(stream.Open(clip, error)) << error;
    std::vector<int16_t> buffer(4096 * 2);
    long frames = 0;
    long got = 0;
    while ((got = stream.Read(buffer.data(), 4096, true, error)) > 0)
        frames += got;
    EXPECT_EQ(got, -1);
    EXPECT_FALSE(error.empty());
    EXPECT_NEAR(frames, 1.5 * 44100, 4096);
    EXPECT_EQ(stream.Read(buffer.data(), 4096, true, error), -1);

    auto backend = OpenALAudioBackend::Open(OpenALAudioBackend::Target::Loopback, error);
    if (!backend)
        GTEST_SKIP() << "OpenAL loopback device unavailable here (" << error << ")";
    VoiceSettings looping;
    looping.loop = true;
    for (int attempt = 0; attempt < 2; ++attempt) {
        Debug::ClearLines();
        const VoiceId voice = backend->Play(clip, looping);
        ASSERT_NE(voice, 0u);
        std::vector<float> out(44100 * 3 * AudioBackend::kRenderChannels);
        backend->Render(out.data(), 44100 * 3);
        backend->Advance(0.0);
        EXPECT_EQ(backend->State(voice), VoiceState::Stopped);
        EXPECT_EQ(backend->activeVoices(), 0);
        int lines = 0;
        for (const std::string& line : Debug::Lines())
            lines += line.find("Audio: the music 'GameBG' stops:") != std::string::npos ? 1 : 0;
        EXPECT_EQ(lines, 1);
        // It played its good part before it stopped, and was silent after.
        EXPECT_GT(LeftRms(std::span<const float>(out).first(44100)), 0.1);
        EXPECT_TRUE(AllZero(std::span<const float>(out).last(44100)));
    }
}
