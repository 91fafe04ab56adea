// The settings dialog's volume controls write "Vol" and "SFXVol" and apply them at once.
#include <gtest/gtest.h>

#include "FrontendFixture.h"
#include "MenuScene.h"
#include "frontend/MainMenu_Manager.h"
#include "frontend/SoundManager.h"
#include "frontend/VolumeSettings.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/ui/TextLabel.h"

namespace heist {
namespace {

// Opens the settings dialog of the shared menu scene and reads each volume in three places: the
// store, the sound that uses it and the label.
struct Volume : test::FrontendTest {
    void SetUp() override {
        start({"", test::menuScene(), ""}, test::kBootstrap, 1);
        frames(1);
        // The menu scene has the dialog switched off, so it is opened here before a test uses its
        // controls.
        at("UI/Settings").setActive(true);
    }
    VolumeSettings& controls() { return comp<VolumeSettings>("UI/Settings"); }
    // -1 stands for a missing key, as a stored volume is never below 0.
    float stored(const char* key) { return engine.settings().getFloat(key, -1); }
    float master() { return AudioSystem::of(engine)->masterVolume(); }
    float effects() { return SoundManager::_SoundManager->sfxSourceForTests()->volume; }
    std::string label(const char* path) { return comp<TextLabel>(path).text; }
};

TEST_F(Volume, StepsWriteTheStoredVolumesAndApplyThemAtOnce) {
    EXPECT_EQ(label("UI/Settings/Vol"), "100%") << "missing volumes read as full";
    // One step is a tenth: two steps take the music from 1 to 0.8, and one takes the effects to
    // 0.9.
    controls().lowerVolume();
    controls().lowerVolume();
    controls().lowerSfxVolume();
    EXPECT_FLOAT_EQ(stored("Vol"), 0.8f);
    EXPECT_FLOAT_EQ(stored("SFXVol"), 0.9f);
    EXPECT_FLOAT_EQ(master(), 0.8f);
    EXPECT_FLOAT_EQ(effects(), 0.9f);
    EXPECT_EQ(label("UI/Settings/Vol"), "80%");
    EXPECT_EQ(label("UI/Settings/Sfx"), "90%");
    // Up again by one step, from 0.8 to 0.9.
    controls().raiseVolume();
    EXPECT_FLOAT_EQ(master(), 0.9f);
}

TEST_F(Volume, VolumesStayBetweenSilentAndFull) {
    // Ten steps cover the whole range, so the last five push against the end and must leave the
    // value there.
    for (int i = 0; i < 15; ++i) controls().lowerSfxVolume();
    EXPECT_FLOAT_EQ(stored("SFXVol"), 0);
    for (int i = 0; i < 15; ++i) controls().raiseSfxVolume();
    EXPECT_FLOAT_EQ(stored("SFXVol"), 1);
    // Values set directly are held to the range too: 1.7 becomes 1 and -3 becomes 0.
    controls().setVolume(1.7f);
    EXPECT_FLOAT_EQ(stored("Vol"), 1);
    controls().setVolume(-3);
    EXPECT_FLOAT_EQ(stored("Vol"), 0);
    EXPECT_FLOAT_EQ(master(), 0);
}

TEST_F(Volume, TheSoundSwitchAndTheVolumeControlKeepToEachOther) {
    auto& menu = comp<MainMenu_Manager>("Menu");
    controls().setVolume(0.6f);
    // Switching off silences the master volume but keeps the stored 0.6, which is why the next
    // step up stores 0.7.
    menu.SoundToggle();
    EXPECT_FLOAT_EQ(master(), 0);
    controls().raiseVolume();
    EXPECT_FLOAT_EQ(stored("Vol"), 0.7f);
    EXPECT_FLOAT_EQ(master(), 0) << "the switch is off: the new volume is kept for later";
    menu.SoundToggle();
    EXPECT_FLOAT_EQ(master(), 0.7f) << "back on at the chosen volume, not at full";
}

TEST_F(Volume, AStartControlAppliesTheVolumesOfAnEarlierRun) {
    engine.settings().setFloat("Vol", 0.4f);
    engine.settings().setFloat("SFXVol", 0.3f);
    SceneObject* o = engine.createObject("Start");
    // The flag is set after the component is added but before its first frame, which is when it
    // takes effect.
    o->addComponent<VolumeSettings>()->applyOnStart = true;
    // The stored 0.4 is not applied yet, so the change after the next frame comes from the new
    // control.
    EXPECT_FLOAT_EQ(master(), 1);
    frames(1);
    EXPECT_FLOAT_EQ(master(), 0.4f);
    EXPECT_FLOAT_EQ(effects(), 0.3f);
}

}  // namespace
}  // namespace heist
