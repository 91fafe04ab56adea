// The mix: group volumes, music ducked under voice, occlusion, the room around the listener.
// A recording output stands in for the sound device and keeps what each voice was given.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/ReverbZone.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Engine.h"

namespace heist::test {
namespace {

// Sits where the sound device would. The audio system starts and updates voices through it, the
// parameters are recorded, and the question of whether a voice still plays goes to a silent output
// that merely counts time. Ids come from that clock, so the recording and the timing refer to the
// same voice.
class RecordingOutput final : public AudioOutput {
public:
    // Latest parameters by voice id. Stopping a voice does not erase its entry, so the last values
    // can still be read afterwards.
    std::map<int, VoiceParams> last;
    AudioEnvironment env;
    SilentAudioOutput clock;  // voices end after their clip's length
    int start(const SoundClip& c, const VoiceParams& p) override {
        int id = clock.start(c, p);
        last[id] = p;
        return id;
    }
    void update(int v, const VoiceParams& p) override { last[v] = p; }
    void stop(int v) override { clock.stop(v); }
    void setPaused(int v, bool p) override { clock.setPaused(v, p); }
    bool playing(int v) const override { return clock.playing(v); }
    float position(int v) const override { return clock.position(v); }
    void setListener(const Vec3&, const Quat&, float) override {}
    void advance(float dt) override { clock.advance(dt); }
    void setEnvironment(const AudioEnvironment& e) override { env = e; }
};

struct Mix : ::testing::Test {
    static void SetUpTestSuite() { registerAudioComponents(); }
    Engine engine;
    // Borrowed: the audio system owns the output, and the engine owns the audio system. Both
    // pointers are good for as long as engine lives.
    RecordingOutput* out = nullptr;
    AudioSystem* audio = nullptr;
    void SetUp() override {
        auto o = std::make_unique<RecordingOutput>();
        // Taken before the move below, which leaves o empty.
        out = o.get();
        audio =
            &engine.addService<AudioSystem>(std::make_unique<AudioSystem>(engine, std::move(o)));
        // Stands for the listener: the room test moves this object and expects the environment to
        // follow.
        engine.createObject("Camera")->setTag("MainCamera");
    }
    // Makes a source on an object of its own that stays quiet until the test calls play, so each
    // test decides when a sound begins.
    SoundSource* source(const char* name, AudioGroup g, float seconds, bool loop = false) {
        auto* s = engine.createObject(name)->addComponent<SoundSource>();
        s->playOnCreate = false;
        s->clip = makeClip(name, seconds);
        s->group = g;
        s->loop = loop;
        return s;
    }
    void run(double seconds) {
        // Rounded, because a product such as 0.3 * 60 may land just under 18 and truncation would
        // lose a frame.
        for (long n = std::lround(seconds * 60); n > 0; --n) engine.step(1.0 / 60);
    }
    // Indexing the map adds a default entry for an unknown id, so ask after the source has
    // started; otherwise the gain read is not one the mix produced.
    float gainOf(SoundSource* s) { return out->last[s->voice()].mixGain; }
};

TEST_F(Mix, MusicDucksWhileAVoicePlaysAndComesBackAfter) {
    SoundSource* music = source("music", AudioGroup::Music, 10, true);
    SoundSource* shout = source("shout", AudioGroup::Voice, 1.0f);
    SoundSource* step = source("step", AudioGroup::Effects, 10, true);
    music->play();
    step->play();
    run(0.5);
    EXPECT_FLOAT_EQ(gainOf(music), 1);
    shout->play();
    // The shout lasts 1 s, so it is still playing at 0.3 s and the duck has had time to reach its
    // full depth.
    run(0.3);
    EXPECT_NEAR(gainOf(music), audio->mix().duckLevel, 1e-4) << "down within the attack";
    EXPECT_FLOAT_EQ(gainOf(step), 1) << "only music ducks";
    EXPECT_FLOAT_EQ(gainOf(shout), 1);
    // 1.3 s after the shout began, about 0.3 s after it ended: the recovery is under way but not
    // finished. The further second below must complete it.
    run(1.0);  // the line has ended
    EXPECT_FALSE(shout->isPlaying());
    EXPECT_LT(gainOf(music), 1) << "it comes back gently";
    run(1.0);
    EXPECT_FLOAT_EQ(gainOf(music), 1);
}

TEST_F(Mix, GroupVolumesScaleOnlyTheirOwnGroup) {
    SoundSource* music = source("music", AudioGroup::Music, 10, true);
    SoundSource* door = source("door", AudioGroup::Effects, 10, true);
    SoundSource* rain = source("rain", AudioGroup::Ambience, 10, true);
    music->play();
    door->play();
    rain->play();
    audio->mix().setGroupVolume(AudioGroup::Effects, 0.5f);
    // Clamped to 1, which is why the rain is expected at a gain of 1 and not 1.7.
    audio->mix().setGroupVolume(AudioGroup::Ambience, 1.7f);  // clamped
    run(0.1);
    EXPECT_FLOAT_EQ(gainOf(music), 1);
    EXPECT_FLOAT_EQ(gainOf(door), 0.5f);
    EXPECT_FLOAT_EQ(gainOf(rain), 1);
    // The group volume travels in mixGain, apart from volume, so the two can change independently.
    EXPECT_FLOAT_EQ(out->last[door->voice()].volume, 1) << "the source's own volume is untouched";
}

TEST_F(Mix, APositionalSourceBehindAWallFadesIntoOcclusion) {
    bool wall = true;
    const SceneObject* asked = nullptr;
    // Captures the locals by reference, so flipping wall later changes the answer. The engine must
    // therefore not be stepped once this test body has returned.
    audio->setOcclusionTest([&](const Vec3&, const Vec3&, const SceneObject* emitter) {
        asked = emitter;
        return wall;
    });
    SoundSource* guard = source("guard", AudioGroup::Voice, 10, true);
    guard->spatialBlend = 1;
    SoundSource* music = source("music", AudioGroup::Music, 10, true);
    guard->play();
    music->play();
    // Three frames: long enough for the fade to start, too short for it to finish.
    run(0.05);
    EXPECT_GT(guard->occlusion(), 0);
    EXPECT_LT(guard->occlusion(), 1) << "a fade, not a jump";
    run(0.3);
    EXPECT_FLOAT_EQ(out->last[guard->voice()].occlusion, 1);
    // The test is told which object emits the sound. The flat music source does not replace it
    // here, as it is not tested for occlusion.
    EXPECT_EQ(asked, &guard->object());
    EXPECT_FLOAT_EQ(out->last[music->voice()].occlusion, 0) << "flat sounds are never occluded";
    wall = false;
    run(0.5);
    EXPECT_FLOAT_EQ(out->last[guard->voice()].occlusion, 0);
}

TEST_F(Mix, TheSmallestZoneAroundTheListenerSetsTheRoom) {
    LogCapture log;
    auto zone = [&](const char* name, Vec3 at, Vec3 size, ReverbPreset p) {
        SceneObject* o = engine.createObject(name);
        o->setPosition(at);
        auto* z = o->addComponent<ReverbZone>();
        z->size = size;
        z->preset = p;
        return z;
    };
    zone("Bank", {0, 0, 0}, {40, 10, 40}, ReverbPreset::Hall);
    zone("Vault", {10, 0, 0}, {6, 4, 6}, ReverbPreset::Vault);
    SceneObject* cam = engine.findWithTag("MainCamera");
    // The walk goes from the Bank alone, to a point inside both boxes where the 6 x 4 x 6 Vault
    // beats the 40 x 10 x 40 Bank, to x = 60 outside both. An empty preset means no reverb.
    const std::pair<Vec3, std::optional<ReverbPreset>> walk[] = {
        {{0, 1, 0}, ReverbPreset::Hall},
        {{10, 1, 1}, ReverbPreset::Vault},
        {{60, 1, 0}, std::nullopt},
    };
    for (const auto& [at, preset] : walk) {
        cam->setPosition(at);
        run(0.05);
        EXPECT_EQ(out->env.reverb, preset.has_value());
        // Outside every zone just the reverb flag counts; the preset is left unchecked.
        if (preset) {
            EXPECT_EQ(out->env.preset, *preset);
        }
    }
    EXPECT_TRUE(log.contains("room sound vault"));
    EXPECT_TRUE(log.contains("room sound dry"));
}

}  // namespace
}  // namespace heist::test
