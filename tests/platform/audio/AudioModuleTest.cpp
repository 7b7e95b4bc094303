// The module itself: choosing the device, and a steady frame that allocates nothing.

#include "AudioTestSupport.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Covers how the module picks its device, how a source behaves when no module is installed, and
// whether steady frames touch the heap. The replaced operator new adds to one shared counter,
// which the last test reads before and after a run of frames; the difference is its result. Both
// the replacements and that test are compiled out when the address sanitizer is on, so neither is
// used without the other.
std::atomic<long> s_allocations{0};
} // namespace

// Counting replacements of the global allocator (not under ASan, which owns it).
#if !defined(__SANITIZE_ADDRESS__)
void* operator new(std::size_t size) {
    ++s_allocations;
    // malloc(0) may return null, which would look like running out of memory, so an empty request
    // asks for one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
// The sized form needs its own replacement so that memory from malloc goes back to free by this
// route too.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

TEST(AudioModuleTest, DeviceModeOpensTheDefaultDeviceOrFallsBackToNullSaying) {
    auto engine = MakeAudioEngine();
    Debug::ClearLines();
    auto m = AudioModule::Create(AudioModule::Mode::Device);
    // The engine takes ownership in AddModule, so the plain pointer is taken before the move.
    AudioModule* module = m.get();
    engine->AddModule(std::move(m));
    if (module->mode() == AudioModule::Mode::Null) {
        EXPECT_EQ(std::string(module->backendName()), "null");
        EXPECT_TRUE(Debug::HasLine("Audio: no sound device can be opened; sound is off (null mixer)"));
    } else {
        EXPECT_EQ(module->mode(), AudioModule::Mode::Device);
        EXPECT_TRUE(module->Render(64).empty()); // a real device cannot be read back
    }
    auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    source->clip = SineClip(440, 2.0f);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST(AudioModuleTest, SourceWithoutAModuleIsSilentAndSafe) {
    auto engine = MakeAudioEngine();
    auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    source->clip = SineClip(440, 1.0f);
    source->Play();
    source->PlayOneShot(source->clip);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->oneShotsPlaying(), 0);
    engine->RunFrames(2);
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(AudioModuleTest, SteadyFramesAllocateNothing) {
    for (auto mode : {AudioModule::Mode::Null, AudioModule::Mode::Loopback}) {
        SCOPED_TRACE(static_cast<int>(mode));
        auto engine = MakeAudioEngine();
        auto m = AudioModule::Create(mode);
        AudioModule* module = m.get();
        engine->AddModule(std::move(m));
        std::vector<AudioSource*> sources;
        for (int i = 0; i < 6; ++i) {
            auto* s = GameObject::Create("Speaker")->AddComponent<AudioSource>();
            // Each clip lasts 0.3 s while the measured 120 frames add up to 2 s, so only looping
            // keeps the sources playing to the end.
            s->clip = SineClip(220.0f + 110.0f * static_cast<float>(i), 0.3f);
            s->loop = true;
            s->Play();
            sources.push_back(s);
        }
        // The engine-sound pattern: pitch and volume eased toward targets every frame.
        auto frame = [&] {
            for (AudioSource* s : sources) {
                s->pitch += (1.5f - s->pitch) * 0.1f;
                // Each frame leaves 95% of the gap to 0.3, so after all 130 frames about 0.1% of
                // it remains and the volume is still moving while allocations are counted.
                s->volume += (0.3f - s->volume) * 0.05f;
            }
            // The hooks are called directly, so the count leaves out the rest of an engine frame.
            module->OnBeginFrame(1.0f / 60.0f);
            module->OnEndFrame();
        };
        // Ten uncounted frames let first-time allocations happen before the counter is read.
        for (int i = 0; i < 10; ++i)
            frame();
        const long before = s_allocations.load();
        for (int i = 0; i < 120; ++i)
            frame();
        EXPECT_EQ(s_allocations.load() - before, 0);
        EXPECT_TRUE(sources[0]->isPlaying());
    }
}
#endif
