/*
 * Turns a SceneOptions value into two YAML texts, one for the long-lived objects and one for the
 * gameplay scene, and builds both into a real Engine. MissionRun does this in its constructor:
 * components are registered, UI and audio installed, settings preset, the long-lived objects built
 * and scene 2 loaded, in that order. TextScenes stands between the engine and the SceneLoader and
 * turns load errors into test failures. A test then steps frames at 60 per second and finds
 * objects by scene path, so names in the YAML and paths used by the accessors and tests must
 * agree.
 */
#pragma once
// A small gameplay scene built from text: the controller with its panels and `n` missions,
// plus the long-lived ledger, sound manager and ad facade. Scene 0 and 1 are empty stand-ins
// (1 is the main menu), scene 2 the gameplay scene.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ads/AdsComponents.h"
#include "analytics/AnalyticsComponents.h"
#include "frontend/FrontendComponents.h"
#include "mission/GameplayScript_Handler.h"
#include "mission/LevelModel_Handler.h"
#include "mission/MissionComponents.h"
#include "mission/TimerScript.h"
#include "mission/TypingText.h"
#include "platform/audio/AudioComponents.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiComponents.h"
#include "progress/ProgressComponents.h"
#include "progress/SavedKeys.h"
#include "progress/StoreScriptHandler.h"
#include "tests/support/LabelTrace.h"

namespace heist::test {

// Values are pasted into the YAML as they stand, with no range check, so a time of 0 reaches the
// model as 0.
struct MissionSpec {
    float time = 300;
    float cutScene = 0;      ///< 0: no cut-scene
    // Pasted between other keys of the model, so non-empty text must end with a line break or the
    // ShowObjective key would join its last line.
    std::string modelExtra;  ///< extra LevelModel_Handler fields (12-space indent)
};

struct SceneOptions {
    // The position in this list is the mission number: it names the object (M0 to M9 by default)
    // and selects the reward.
    std::vector<MissionSpec> missions = std::vector<MissionSpec>(10);
    float loadingTime = 3;
    bool relay = true;         ///< the scene holds an analytics relay
    bool ledger = true;        ///< the bootstrap holds the ledger
    bool facade = true;        ///< the bootstrap holds the ad facade
    std::string missionExtra;  ///< extra YAML children under every mission (8-space indent)
    std::string sceneExtra;    ///< extra top-level objects of the scene (2-space indent)
};

// Gives each mission its own amount, 105 for mission 0 and 1005 for mission 9, so a coin total
// shows which mission paid it.
inline int rewardOf(int mission) {
    return 100 * (mission + 1) + 5;
}

// References that begin with ./ are resolved from the object holding the component; the others,
// such as Canvas/Dialog, start at the top of the scene. Renaming an object here means changing the
// references to it and the paths in the tests.
inline std::string gameplayYaml(const SceneOptions& o) {
    std::ostringstream y;
    y << "objects:\n";
    if (o.relay) y << "  - name: Analytics\n    components: [{type: analytics}]\n";
    y << "  - name: Player\n    tag: Player\n";
    y << "  - name: Environment\n    active: false\n";
    y << "  - name: Doors\n";
    y << "  - name: Missions\n    children:\n";
    for (std::size_t i = 0; i < o.missions.size(); ++i) {
        const MissionSpec& m = o.missions[i];
        // Missions lie 100 units apart along x, so M3 is at x = 300. They start inactive because
        // activating the selected one is the controller's job.
        y << "      - name: M" << i << "\n        active: false\n        position: [" << 100 * i
          << ", 0, 0]\n";
        y << "        components:\n          - type: LevelModel_Handler\n";
        y << "            primaryObjective: \"Objective " << i << "\"\n";
        y << "            secondaryObjectives: [\"M" << i << " line 0\", \"M" << i
          << " line 1\"]\n";
        // The same test, cutScene above 0, decides this flag, the ./Cut reference and the Cut
        // child further down. The three must stay in step, or the reference would point at an
        // object that was not written.
        y << "            containsCutScene: " << (m.cutScene > 0 ? "true" : "false") << "\n";
        y << "            cutSceneDuration: " << m.cutScene << "\n";
        y << "            timeAloted: " << m.time << "\n";
        y << "            timerScript: ./Timer\n            spawnPoint: ./Spawn\n            "
             "blackMarket: ./Market\n";
        if (m.cutScene > 0) y << "            cutScene: ./Cut\n";
        y << m.modelExtra;
        // Binds the event to the model on this same object: raising it calls
        // ShowsecondaryObjectives with 0.
        y << "            ShowObjective:\n";
        y << "              - {target: ., component: LevelModel_Handler, op: "
             "ShowsecondaryObjectives, arg: 0}\n";
        y << "        children:\n";
        y << "          - name: Timer\n            components: [{type: TimerScript}]\n";
        y << "          - name: Spawn\n            position: [1, 2, 3]\n";
        y << "          - name: Market\n            active: false\n";
        if (m.cutScene > 0) y << "          - name: Cut\n            active: false\n";
        y << o.missionExtra;
    }
    // Fixed text with no inserted values. Dialog, Skip, Pause, Failed, Complete and RateUs start
    // inactive, so seeing one of them means that code opened it; Loading starts active. TypingText
    // reads its line from the inactive Source label and types it into Text. The timer label's
    // green is the colour the timer tests compare with.
    y << R"(  - name: Canvas
    components: [{type: Canvas}]
    children:
      - name: Timer
        components: [{type: TextLabel, color: [0, 1, 0, 1]}]
      - name: Secondary
        components: [{type: TextLabel}]
      - name: Dialog
        active: false
        components:
          - {type: Panel}
          - {type: TypingText, DlgBar_Text: ./Text, obj: ./Source}
        children:
          - name: Text
            components: [{type: TextLabel}]
          - name: Source
            active: false
            components: [{type: TextLabel}]
      - name: Skip
        active: false
        components: [{type: UiButton}]
      - name: Pause
        active: false
        components: [{type: Panel}]
      - name: Failed
        active: false
        components: [{type: Panel}]
      - name: Complete
        active: false
        components: [{type: Panel}]
        children:
          - name: Coins
            components: [{type: TextLabel}]
      - name: RateUs
        active: false
      - name: Loading
        components: [{type: Panel}]
        children:
          - name: Percent
            components: [{type: TextLabel}]
  - name: Gameplay
    components:
      - type: GameplayScript_Handler
        Doors: Doors
        player: Player
        objDialoug: Canvas/Dialog
        objText: Canvas/Dialog/Source
        secondaryObjText: Canvas/Secondary
        loadingScreen: Canvas/Loading
        loading_Text: Canvas/Loading/Percent
        pauseScreen: Canvas/Pause
        failedScreen: Canvas/Failed
        completeScreen: Canvas/Complete
        RateUsButton: Canvas/RateUs
        skipCutScene: Canvas/Skip
        totalCoinsEarned: Canvas/Complete/Coins
        timerText: Canvas/Timer
        environment: Environment
)";
    // The raw text above ends inside the GameplayScript_Handler entry, so these keys continue it
    // and must keep the 8-space indent. Levels follows mission order, which makes entry i mission
    // Mi. The extra objects come last because they start new top-level entries.
    y << "        loadingScreenDisplayTime: " << o.loadingTime << "\n        Levels:\n";
    for (std::size_t i = 0; i < o.missions.size(); ++i) y << "          - Missions/M" << i << "\n";
    y << o.sceneExtra;
    return y.str();
}

// Builds the objects that exist before the scene is loaded. The ledger and ad facade can be left
// out to try the scene without them; the sound manager is written in either case.
inline std::string bootstrapYaml(const SceneOptions& o) {
    std::ostringstream y;
    y << "objects:\n";
    if (o.ledger) {
        y << "  - name: Ledger\n    components:\n      - type: StoreScriptHandler\n        "
             "rewardPerLevels: [";
        // One reward per mission in mission order: three missions give [105, 205, 305].
        for (std::size_t i = 0; i < o.missions.size(); ++i)
            y << (i ? ", " : "") << rewardOf(static_cast<int>(i));
        y << "]\n        costOfProduct: [0]\n";
    }
    y << "  - name: Sound\n    components:\n      - type: SoundManager\n"
         "        mainMenuSound: {name: menu, length: 60}\n        gamePlaySound: {name: gameplay, "
         "length: 60}\n"
         "        buttonClick: {name: click, length: 0.1}\n";
    if (o.facade) y << "  - name: Ads\n    components: [{type: AdsManager_QT}]\n";
    return y.str();
}

class TextScenes : public SceneProvider {
public:
    // Scene and bootstrap both reach the loader as text in memory, so the path given here need not
    // exist.
    explicit TextScenes(std::string gameplay)
        : gameplay_(std::move(gameplay)), loader_("/nonexistent") {}
    int sceneCount() const override { return 3; }
    std::string sceneName(int i) const override {
        return i == 0 ? "splash" : i == 1 ? "menu" : "gameplay";
    }
    // Searches the names that sceneName gives, so the two cannot disagree; an unknown name yields
    // -1.
    int sceneIndex(std::string_view n) const override {
        for (int i = 0; i < 3; ++i)
            if (n == sceneName(i)) return i;
        return -1;
    }
    // Scenes 0 and 1 get one named placeholder under the holder and report success, which lets a
    // test leave the gameplay scene and see where it ended up.
    bool build(int i, Engine& e, SceneObject& holder) override {
        if (i != 2) {
            e.createObject(sceneName(i) + " scene", &holder);
            return true;
        }
        bool ok = loader_.buildText(gameplay_, "gameplay.yaml", e, holder);
        // Errors are reported whatever buildText returned, so a scene that loads with complaints
        // still fails the test.
        for (const auto& err : loader_.errors()) ADD_FAILURE() << err;
        return ok;
    }
    SceneLoader& loader() { return loader_; }

private:
    std::string gameplay_;
    SceneLoader loader_;
};

// Runs again for each MissionRun and each Typing fixture in the same process, so the registration
// functions have to bear repeated calls.
inline void registerEverything() {
    registerUiComponents();
    registerAudioComponents();
    registerProgressComponents();
    registerAnalyticsComponents();
    registerAdsComponents();
    registerFrontendComponents();
    registerMissionComponents();
}

/// The gameplay scene, started on its own as `--scene 2` does, with the store preset first.
struct MissionRun {
    Engine engine;
    // Declared after the engine, so it is ready before the constructor body loads anything, and it
    // is destroyed before the engine is.
    LogCapture log;
    // Not owned: the engine holds the provider, and this pointer is good only as long as it does.
    TextScenes* scenes = nullptr;

    explicit MissionRun(const SceneOptions& o = {},
                        const std::function<void(SettingsStore&)>& preset = {}) {
        // Component types must be known before any text naming them is built, so registration
        // comes first.
        registerEverything();
        installUi(engine);
        installAudio(engine);
        // Settings go in before any object exists, so components that read them at start-up
        // already find the preset, for example a selected level of 2.
        if (preset) preset(engine.settings());
        auto provider = std::make_unique<TextScenes>(gameplayYaml(o));
        // The pointer has to be taken before the move on the next line empties the unique_ptr.
        scenes = provider.get();
        engine.setSceneProvider(std::move(provider));
        std::string boot = bootstrapYaml(o);
        // The long-lived objects are built ahead of the scene so that its components can find them
        // from their first frame.
        engine.buildPersistent([&](Engine& e, SceneObject& limbo) {
            bool ok = scenes->loader().buildText(boot, "bootstrap.yaml", e, limbo);
            for (const auto& err : scenes->loader().errors()) ADD_FAILURE() << err;
            return ok;
        });
        // Loads the scene without stepping a frame; the first frame() call in a test is the
        // controller's first frame.
        engine.loadSceneNow(2);
    }

    void frame() { engine.step(1.0 / 60); }
    /// Steps frames for `seconds` of real time (at 60 fps).
    void run(double seconds) {
        // Rounds to the nearest whole frame, so 0.5 s is 30 frames and a product just below a
        // whole number does not lose one.
        for (long n = std::lround(seconds * 60); n > 0; --n) frame();
    }
    /// Steps until `done` holds; false after `maxSeconds` of frames.
    bool runUntil(const std::function<bool()>& done, double maxSeconds = 30) {
        // The condition is tested before each frame, so one that already holds costs no frame. The
        // default 30 s allows 1800 frames, and the return below tests once more after the last.
        for (long n = std::lround(maxSeconds * 60); n > 0; --n) {
            if (done()) return true;
            frame();
        }
        return done();
    }

    // Needs a live controller: gsh must be set before this is called.
    GameplayScript_Handler& controller() { return *GameplayScript_Handler::gsh; }
    SettingsStore& store() { return engine.settings(); }
    SceneObject* at(std::string_view path) { return engine.findByPath(path); }
    // False both for a hidden object and for a path that finds nothing.
    bool showing(std::string_view path) {
        SceneObject* o = at(path);
        return o && o->activeInHierarchy();
    }
    // A missing object or label gives a text naming the path, so a failed comparison shows what
    // was not found.
    std::string text(std::string_view path) {
        SceneObject* o = at(path);
        auto* l = o ? o->getComponent<TextLabel>() : nullptr;
        return l ? l->getText() : "<no label at " + std::string(path) + ">";
    }
    // Null when the mission or its timer is not found, so tests check it before use.
    TimerScript* timer(int mission) {
        SceneObject* o = at("Missions/M" + std::to_string(mission) + "/Timer");
        return o ? o->getComponent<TimerScript>() : nullptr;
    }
    LevelModel_Handler* model(int mission) {
        SceneObject* o = at("Missions/M" + std::to_string(mission));
        return o ? o->getComponent<LevelModel_Handler>() : nullptr;
    }
    /// Values a label took while visible, in order, from the headless trace.
    std::vector<std::string> textsOf(std::string_view path) const {
        return test::labelTexts(log, path);
    }
};

}  // namespace heist::test
