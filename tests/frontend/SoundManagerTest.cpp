/*
 * Checks how the sound manager drives its three sources for music, effects and jingles. The
 * fixture loads a scene whose build step creates the manager, and the tests then reach it through
 * the static SoundManager::_SoundManager. Stepping the engine moves playback time on, which lets
 * the tests tell a restarted clip from one that simply went on. The last test loads scenes again
 * to show that the first manager outlives them.
 */
#include <gtest/gtest.h>

#include "frontend/FrontendComponents.h"
#include "frontend/SoundManager.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Engine.h"
#include "progress/SavedKeys.h"

namespace heist {
namespace {

// Every scene holds a sound manager, as a front-end scene loaded again does.
class SoundScenes : public SceneProvider {
public:
    // Two scenes let a test leave the first one and come back to it.
    int sceneCount() const override { return 2; }
    std::string sceneName(int i) const override { return "s" + std::to_string(i); }
    int sceneIndex(std::string_view n) const override { return n == "s0" ? 0 : n == "s1" ? 1 : -1; }
    // The new object hangs under the scene's holder, so it starts as part of that scene. The first
    // argument of makeClip becomes the clip name that the tests compare.
    bool build(int i, Engine& e, SceneObject& holder) override {
        auto* o = e.createObject("Sound" + std::to_string(i), &holder);
        auto* s = o->addComponent<SoundManager>();
        s->mainMenuSound = makeClip("menu", 60);
        s->gamePlaySound = makeClip("gameplay", 90);
        s->buttonClick = makeClip("click", 0.2f);
        s->levelFailed = makeClip("fail", 2);
        s->levelComplete = makeClip("win", 2);
        return true;
    }
};

struct Sound : ::testing::Test {
    Engine engine;
    // Loading the scene comes last because it runs the provider and so creates the manager, with
    // the components registered and the audio installed by then.
    void SetUp() override {
        registerAudioComponents();
        registerFrontendComponents();
        installAudio(engine);
        engine.setSceneProvider(std::make_unique<SoundScenes>());
        engine.loadSceneNow(0);
    }
    // Both helpers dereference without a check, so they need the manager that SetUp creates.
    SoundManager& sound() { return *SoundManager::_SoundManager; }
    SoundSource& music() { return *sound().musicSourceForTests(); }
};

TEST_F(Sound, SourcesAreSetUpSilentWithOnlyTheMusicLooping) {
    ASSERT_NE(SoundManager::_SoundManager.get(), nullptr);
    // One frame gives a source that plays on creation the chance to start, so the silence below
    // means something.
    engine.step(1.0 / 60);
    for (SoundSource* s : {sound().musicSourceForTests(), sound().sfxSourceForTests(),
                           sound().jingleSourceForTests()}) {
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(s->isPlaying());
        EXPECT_FALSE(s->playOnCreate);
    }
    EXPECT_TRUE(music().loop);
    EXPECT_FALSE(sound().sfxSourceForTests()->loop);
    EXPECT_FALSE(sound().jingleSourceForTests()->loop);
}

TEST_F(Sound, MenuAndGameplayMusicSwitchClipAndVolume) {
    sound().playGameplaySounds(0.35f);
    EXPECT_EQ(music().clip->name, "gameplay");
    EXPECT_FLOAT_EQ(music().volume, 0.35f);
    EXPECT_TRUE(music().isPlaying());
    // 120 frames of 1/60 s make 2 s, well past the 1.5 s checked next. The later limit of 0.1 s
    // can then be met only by a restart.
    for (int i = 0; i < 120; ++i) engine.step(1.0 / 60);
    EXPECT_GT(music().playbackTime(), 1.5f);
    sound().playMainMenuSounds(1);
    EXPECT_EQ(music().clip->name, "menu");
    EXPECT_FLOAT_EQ(music().volume, 1);
    EXPECT_LT(music().playbackTime(), 0.1f) << "each start plays from the beginning";
    // The forms without a volume leave it as it was.
    sound().playGameplaySounds();
    // The volume is still the 1 passed with the menu music, not the 0.35 of the earlier gameplay
    // call.
    EXPECT_FLOAT_EQ(music().volume, 1);
}

TEST_F(Sound, ClicksRestartAndJinglesShareTheirOwnSource) {
    sound().playButtonClickSound();
    // After 0.1 s the click is past the 0.05 s limit below, so the second call must have gone back
    // to the beginning.
    engine.step(0.1);
    sound().playButtonClickSound();
    EXPECT_LT(sound().sfxSourceForTests()->playbackTime(), 0.05f);
    sound().playLevelFailedSound();
    EXPECT_EQ(sound().jingleSourceForTests()->clip->name, "fail");
    sound().playLevelCompleteSound();
    EXPECT_EQ(sound().jingleSourceForTests()->clip->name, "win");
    // Two jingles have played by now and the click clip is still in place, so they did not go
    // through the effects source.
    EXPECT_EQ(sound().sfxSourceForTests()->clip->name, "click");
}

TEST_F(Sound, VolumesComeFromTheStoreAndDefaultToFull) {
    AudioSystem* audio = AudioSystem::of(engine);
    // Both volumes are lowered first; otherwise a result of 1 could just be the value they had
    // before the calls.
    audio->setMasterVolume(0.2f);
    sound().sfxSourceForTests()->setVolume(0.2f);
    sound().changeVolume();
    sound().sfxVolume();
    EXPECT_FLOAT_EQ(audio->masterVolume(), 1);
    EXPECT_FLOAT_EQ(sound().sfxSourceForTests()->volume, 1);
    // Two different values show that each key reaches its own volume.
    engine.settings().setFloat(keys::Vol, 0.5f);
    engine.settings().setFloat(keys::SFXVol, 0.25f);
    sound().changeVolume();
    sound().sfxVolume();
    EXPECT_FLOAT_EQ(audio->masterVolume(), 0.5f);
    EXPECT_FLOAT_EQ(sound().sfxSourceForTests()->volume, 0.25f);
}

TEST_F(Sound, ACopyInAReloadedSceneRemovesItselfAndTheFirstKeepsPlaying) {
    SoundManager* first = &sound();
    first->playMainMenuSounds(1);
    // Scene 1 brings a copy from another scene, and scene 0 brings one from the scene the first
    // manager came from.
    for (int scene : {1, 0}) {
        engine.loadScene(scene);
        engine.step(1.0 / 60);
        EXPECT_EQ(SoundManager::_SoundManager.get(), first);
        // The surviving manager is persistent and does not count among the scene's roots, so an
        // empty list means the copy left nothing behind.
        EXPECT_TRUE(engine.sceneRoots().empty()) << "the copy must be gone";
        EXPECT_TRUE(first->musicSourceForTests()->isPlaying());
    }
    EXPECT_TRUE(first->object().persistent());
    // Still three sources: the reloads must not add more to the object that stays.
    EXPECT_EQ(first->object().getComponents<SoundSource>().size(), 3u);
}

}  // namespace
}  // namespace heist
