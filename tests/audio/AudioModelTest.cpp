/*
 * Exercises sound sources, the audio system and the clip length probe, observing them through
 * playback state, captured log lines and one wave file. The fixture tests share an engine that
 * gets its audio service in SetUp, after the component types have been registered once for the
 * suite. Where playback time matters, a test steps the engine in sixtieths of a second, so a step
 * count translates directly into seconds of sound. The last test needs no engine: it writes a wave
 * header by hand and probes it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Engine.h"

namespace heist::test {
namespace {

struct Audio : ::testing::Test {
    static void SetUpTestSuite() { registerAudioComponents(); }
    Engine engine;
    void SetUp() override { installAudio(engine); }
};

TEST_F(Audio, SourcePlaysOnCreationForItsClipLengthInRealTime) {
    LogCapture log;
    SceneObject* o = engine.createObject("Music");
    // The object is off while the source is set up, so activation starts playback with clip and
    // volume already in place.
    o->setActive(false);
    auto* s = o->addComponent<SoundSource>();
    s->clip = makeClip("menu", 0.5f);
    s->volume = 0.35f;
    o->setActive(true);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_TRUE(log.contains("plays 'menu' on Music (volume 0.35)"));
    engine.setTimeScale(0);  // a paused game keeps its sound going
    // 20 steps are 0.33 s, inside the 0.5 s clip; the next 20 reach 0.67 s, past its end.
    for (int i = 0; i < 20; ++i) engine.step(1.0 / 60);
    EXPECT_TRUE(s->isPlaying());
    for (int i = 0; i < 20; ++i) engine.step(1.0 / 60);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(Audio, LoopingStopAndDeactivation) {
    SceneObject* o = engine.createObject("Loop");
    auto* s = o->addComponent<SoundSource>();
    s->clip = makeClip("hum", 0.1f);
    s->loop = true;
    s->play();
    // Half a second is five times the clip's length, so a source that ignored loop would have
    // stopped.
    for (int i = 0; i < 30; ++i) engine.step(1.0 / 60);
    EXPECT_TRUE(s->isPlaying());
    o->setActive(false);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(Audio, MasterVolumeIsClampedAndOneShotsAtAPointAreReported) {
    LogCapture log;
    AudioSystem* a = AudioSystem::of(engine);
    a->setMasterVolume(1.7f);
    EXPECT_FLOAT_EQ(a->masterVolume(), 1.f);
    a->playClipAtPoint(makeClip("shot", 0.2f), {1, 2, 3}, 0.5f);
    EXPECT_TRUE(log.contains("plays 'shot' at (1, 2, 3)"));
}

TEST(ClipLength, ReadsTheLengthOfAWaveFile) {
    // 0.25 s of 8 kHz mono 16-bit silence.
    auto path = std::filesystem::temp_directory_path() / "heist-clip-test.wav";
    {
        std::ofstream f(path, std::ios::binary);
        auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        const std::uint32_t dataBytes = 8000 * 2 / 4;
        f.write("RIFF", 4);
        // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8
        // for the data header make 36.
        u32(36 + dataBytes);
        f.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(1);
        u32(8000);
        u32(16000);
        u16(2);
        u16(16);
        f.write("data", 4);
        u32(dataBytes);
        std::string zeros(dataBytes, '\0');
        f.write(zeros.data(), dataBytes);
    }
    EXPECT_NEAR(probeClipLength(path.string()), 0.25f, 1e-6);
    EXPECT_EQ(probeClipLength("/nonexistent.wav"), 0.f);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace heist::test
