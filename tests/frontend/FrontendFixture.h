/*
 * Gives each test its own engine, built from YAML strings and stepped by hand. A call to start
 * installs the scenes, builds the shared objects if there are any, and loads one scene; frames
 * then pass only through frames or run. Loader errors are turned into test failures, and the
 * lookups throw instead of returning null, so a wrong path ends the test at once. Settings stay
 * with the engine, so a second start in the same test sees what the first one stored.
 */
#pragma once
// A small engine for front-end tests: scenes and shared start-up objects from YAML text, every
// game component type registered, the UI and audio services, the debug log captured.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdsComponents.h"
#include "analytics/AnalyticsComponents.h"
#include "frontend/FrontendComponents.h"
#include "platform/audio/AudioComponents.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiComponents.h"
#include "progress/ProgressComponents.h"

namespace heist::test {

/// Scenes by build index, each a YAML text; an empty text is an empty scene.
class TextScenes final : public SceneProvider {
public:
    explicit TextScenes(std::vector<std::string> texts) : texts_(std::move(texts)) {}
    int sceneCount() const override { return static_cast<int>(texts_.size()); }
    std::string sceneName(int i) const override { return "scene" + std::to_string(i); }
    // The reverse of sceneName, found by trying each index in turn; an unknown name gives -1.
    int sceneIndex(std::string_view n) const override {
        for (int i = 0; i < sceneCount(); ++i)
            if (n == sceneName(i)) return i;
        return -1;
    }
    bool build(int i, Engine& e, SceneObject& holder) override {
        // The index is not checked, so callers must keep it between 0 and sceneCount() - 1.
        const std::string& text = texts_[static_cast<std::size_t>(i)];
        // An empty text never reaches the loader and counts as a successful build.
        if (text.empty()) return true;
        bool ok = loader_.buildText(text, sceneName(i) + ".yaml", e, holder);
        for (const auto& err : loader_.errors()) ADD_FAILURE() << err;
        return ok;
    }

private:
    std::vector<std::string> texts_;
    SceneLoader loader_{"/nonexistent-content"};
};

struct FrontendTest : ::testing::Test {
    // Members are destroyed in reverse order, so the engine outlives the log capture.
    Engine engine;
    LogCapture log;

    // Component types are registered before start builds anything, because the YAML refers to them
    // by name. This runs again for each test in the process, so registering has to stand
    // repetition.
    FrontendTest() {
        registerUiComponents();
        registerAudioComponents();
        registerProgressComponents();
        registerAnalyticsComponents();
        registerAdsComponents();
        registerFrontendComponents();
        installUi(engine);
        installAudio(engine);
    }
    // The log switch is shared by the whole process; without this a test that turns it off would
    // silence the tests after it.
    ~FrontendTest() override { Log::setEnabled(true); }

    /// Builds `bootstrap` (shared objects) and the scenes, then loads scene `first`.
    void start(std::vector<std::string> scenes, const std::string& bootstrap = {}, int first = 0) {
        engine.setSceneProvider(std::make_unique<TextScenes>(std::move(scenes)));
        // Shared objects are built before the scene is loaded, so the scene's components can find
        // them from the start.
        if (!bootstrap.empty()) {
            SceneLoader loader("/nonexistent-content");
            engine.buildPersistent([&](Engine& e, SceneObject& limbo) {
                bool ok = loader.buildText(bootstrap, "bootstrap.yaml", e, limbo);
                for (const auto& err : loader.errors()) ADD_FAILURE() << err;
                return ok;
            });
        }
        // A failed assertion here leaves only start, not the calling test, which carries on after
        // it.
        ASSERT_TRUE(engine.loadSceneNow(first));
    }

    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
    /// Steps until `seconds` of frames have run.
    void run(double seconds, double dt = 1.0 / 60) {
        // The cast cuts off the fraction, so adding 0.5 rounds to the nearest frame: 0.7 s at 0.04
        // s a frame is 17.5 frames, while 0.55 s at 60 frames a second gives 33.
        frames(static_cast<int>(seconds / dt + 0.5), dt);
    }

    SceneObject& at(std::string_view path) {
        SceneObject* o = engine.findByPath(path);
        if (!o) throw std::runtime_error("no object " + std::string(path));
        return *o;
    }
    // An object whose parent is hidden counts as not shown, even when its own flag is on.
    bool shown(std::string_view path) { return at(path).activeInHierarchy(); }
    // Presses through the button component, which may refuse and give a reason; a refusal fails
    // the test with that reason.
    void click(std::string_view path) {
        std::string why;
        auto* b = at(path).getComponent<UiButton>();
        ASSERT_NE(b, nullptr) << path;
        ASSERT_TRUE(b->click(&why)) << path << ": " << why;
    }
    template <class T>
    T& comp(std::string_view path) {
        T* t = at(path).getComponent<T>();
        if (!t) throw std::runtime_error("no component on " + std::string(path));
        return *t;
    }
};

/// The shared start-up objects of the front end: coin ledger, sound manager, ad facade.
inline const char* kBootstrap = R"(
objects:
  - name: Ledger
    components:
      - {type: StoreScriptHandler, rewardPerLevels: [300, 400, 500], costOfProduct: [0, 1000, 2000, 3500]}
  - name: Sound
    components:
      - type: SoundManager
        mainMenuSound: {name: menu, length: 60}
        gamePlaySound: {name: gameplay, length: 90}
        buttonClick: {name: click, length: 0.2}
        levelFailed: {name: fail, length: 2}
        levelComplete: {name: win, length: 2}
  - name: Ads
    components:
      - {type: AdsManager_QT}
)";

}  // namespace heist::test
