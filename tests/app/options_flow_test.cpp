// The options dialog end to end, in the real menu and gameplay scenes: rebinding through the
// controls page (written to input.yaml, refused when it clashes, held in the next run), and
// the game and look pages applied at once to what runs and kept for the next run.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "FrontendGame.h"
#include "app/Game.h"
#include "frontend/KeyBindings.h"
#include "frontend/Subtitles.h"
#include "mission/LevelModel_Handler.h"
#include "mission/TimerScript.h"
#include "platform/input/ControlMap.h"
#include "platform/playerkit/LookControl.h"
#include "platform/playerkit/PlayerController.h"
#include "platform/touchinput/TouchControls.h"
#include "platform/ui/UiGroup.h"
#include "progress/SavedKeys.h"

namespace heist {
namespace {

constexpr const char* kMenuOptions = "Canvas/SafeArea/Options";

struct Options : test::FrontendGame {
    KeyBindings& bindings(const std::string& dialog) {
        return *find(dialog)->getComponent<KeyBindings>();
    }
    /// Opens the menu's options on the controls page.
    void openMenuControls() {
        click("Canvas/SafeArea/MainMenu/SettingsButton");
        click("Canvas/SafeArea/Settings/Box/ControlsButton");
        click(std::string(kMenuOptions) + "/Box/KeysTab");
        ASSERT_TRUE(shown(std::string(kMenuOptions) + "/Box/Keys"));
    }
    /// Pages to the slot of `control` and clicks its cell on `device` (0 keyboard, 1 mouse,
    /// 2 gamepad); returns the cell's path.
    std::string pickCell(const std::string& dialog, const BindingSlot& slot, int device) {
        KeyBindings& k = bindings(dialog);
        const auto& slots = k.slots();
        const auto it = std::find(slots.begin(), slots.end(), slot);
        EXPECT_NE(it, slots.end());
        const int index = static_cast<int>(it - slots.begin());
        const int per = static_cast<int>(k.rows.size());
        while (k.page() != index / per) click(dialog + "/Box/Keys/NextPage");
        static const char* kCells[] = {"Keyboard", "Mouse", "Gamepad"};
        const std::string cell =
            dialog + "/Box/Keys/Row" + std::to_string(index % per) + "/" + kCells[device];
        click(cell);
        return cell;
    }
    std::string caption(const std::string& path) {
        return find(path)->getComponent<UiButton>()->caption;
    }
    std::string inputFile() const {
        std::ifstream in(dir / "input.yaml");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(Options, ARebindingHoldsAfterARestartAndAConflictingOneIsRefused) {
    boot("menu");
    frames(2);
    openMenuControls();
    const BindingSlot jump{"Jump", SlotPart::Button};
    std::string cell = pickCell(kMenuOptions, jump, 0);
    EXPECT_EQ(caption(cell), "...") << "waiting for a key";
    bindings(kMenuOptions).press("key:K");
    EXPECT_EQ(text(std::string(kMenuOptions) + "/Box/Keys/Message"), "Jump: K");
    EXPECT_EQ(caption(cell), "K");
    EXPECT_NE(inputFile().find(R"("Jump": {keys: ["K"])"), std::string::npos) << inputFile();

    // W moves forward: the binding is refused and says so.
    cell = pickCell(kMenuOptions, jump, 0);
    bindings(kMenuOptions).press("key:W");
    EXPECT_EQ(text(std::string(kMenuOptions) + "/Box/Keys/Message"),
              "W is already used by Move forward: not changed (change that one first)");
    EXPECT_EQ(caption(cell), "K");
    EXPECT_EQ(ControlMap::of(*engine)->map().button("Jump")->keys, std::vector<std::string>{"K"});

    // The gamepad column of the same row; Escape leaves it as it was.
    cell = pickCell(kMenuOptions, jump, 2);
    bindings(kMenuOptions).press("key:Escape");
    EXPECT_EQ(caption(cell), "A");

    boot("menu");  // the next run
    frames(2);
    ASSERT_NE(ControlMap::of(*engine), nullptr);
    EXPECT_EQ(ControlMap::of(*engine)->map().button("Jump")->keys, std::vector<std::string>{"K"});
    openMenuControls();
    cell = pickCell(kMenuOptions, jump, 0);
    bindings(kMenuOptions).cancel();
    EXPECT_EQ(caption(cell), "K") << "the page shows the binding of the last run";

    click(std::string(kMenuOptions) + "/Box/Keys/Reset");
    EXPECT_EQ(caption(cell), "Space");
    EXPECT_NE(inputFile().find(R"("Jump": {keys: ["Space"])"), std::string::npos);
}

// Over the pause screen: every option takes effect on what runs at once, and holds in the
// next run.
TEST_F(Options, TheGameAndLookPagesApplyAtOnceAndHoldInTheNextRun) {
    boot("gameplay");
    run(4);  // past the loading screen
    call("GameplayScript_Handler", "pauseGameDialoug");
    click("Canvas/PauseScreen/SettingsButton");
    click("Canvas/SettingsDialog/Box/OptionsButton");
    const std::string box = "Canvas/Options/Box";
    ASSERT_TRUE(shown(box + "/Game"));

    click(box + "/Game/DifficultyUp");
    EXPECT_EQ(stored("Difficulty"), 2);
    EXPECT_EQ(text(box + "/Game/DifficultyValue"), "Hard");
    click(box + "/Game/SubtitleSizeUp");
    click(box + "/Game/Speakers");
    EXPECT_EQ(text(box + "/Game/Speakers/Value"), "Off");
    click(box + "/Game/TouchSizeUp");
    click(box + "/Game/TouchOpacityDown");
    EXPECT_EQ(text(box + "/Game/TouchSizeValue"), "110%");
    EXPECT_EQ(text(box + "/Game/TouchOpacityValue"), "90%");
    auto* touchGroup = find("Canvas/HUD/TouchControls/Controls")->getComponent<UiGroup>();
    ASSERT_NE(touchGroup, nullptr);
    EXPECT_FLOAT_EQ(touchGroup->scale, 1.1f);
    EXPECT_FLOAT_EQ(touchGroup->alpha, 0.9f);

    click(box + "/LookTab");
    click(box + "/Look/MouseSpeedUp");
    click(box + "/Look/StickSpeedDown");
    click(box + "/Look/InvertStick");
    auto* look = engine->findComponent<LookControl>();
    ASSERT_NE(look, nullptr);
    EXPECT_FLOAT_EQ(look->sensitivity, 1.1f);
    EXPECT_FLOAT_EQ(look->stickSensitivity, 0.9f);
    EXPECT_TRUE(look->stickInvertY);
    EXPECT_FALSE(look->invertY);

    auto* subtitles = find("Canvas/Subtitles")->getComponent<Subtitles>();
    subtitles->showLine("audio/voices/guard_a/alert_1.ogg");
    EXPECT_EQ(text("Canvas/Subtitles/Backing/Text"), "Hey! Stop right there!");
    EXPECT_FLOAT_EQ(find("Canvas/Subtitles/Backing/Text")->getComponent<TextLabel>()->fontSize,
                    subtitles->largeSize);

    boot("gameplay");  // the next run
    run(1);
    look = engine->findComponent<LookControl>();
    EXPECT_FLOAT_EQ(look->sensitivity, 1.1f);
    EXPECT_TRUE(look->stickInvertY);
    EXPECT_FLOAT_EQ(find("Canvas/HUD/TouchControls/Controls")->getComponent<UiGroup>()->scale,
                    1.1f);
}

TEST_F(Options, TheDifficultySetsTheMissionsTimeWhenItStarts) {
    struct Case {
        int stored;
        float factor;
    } cases[] = {{-1, 1}, {0, 1.5f}, {1, 1}, {2, 0.75f}, {9, 1}};  // -1: never stored
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        boot("menu");
        if (c.stored >= 0) engine->settings().setInt(keys::DifficultyLevel, c.stored);
        engine->loadSceneNow(2);
        run(0.5);
        auto* level = find("Missions/Night Shift")->getComponent<LevelModel_Handler>();
        auto* timer = engine->findComponent<TimerScript>();
        ASSERT_NE(timer, nullptr);
        EXPECT_NEAR(timer->time, level->timeAloted * c.factor, 0.6f);
        // A change during the mission leaves its clock alone.
        engine->settings().setInt(keys::DifficultyLevel, 0);
        const float before = timer->time;
        run(0.5);
        EXPECT_NEAR(timer->time, before - 0.5f, 0.05f);
    }
}

// The guards' voices reach the subtitles in the real mission: the jewellery store's patrol
// spots the player at its front door and its first words are an alert line, with the speaker.
TEST_F(Options, AGuardsAlertIsSubtitledWhereThePlayerHearsIt) {
    boot("menu");
    engine->settings().setInt(keys::SelectedLevel, 3);
    engine->settings().setInt(keys::TotalLevelsUnlocked, 10);
    engine->loadSceneNow(2);
    run(4);
    SceneObject* player = engine->findByName("Player");
    ASSERT_NE(player, nullptr);
    player->getComponent<PlayerController>()->hitPoints = 1000;
    player->setPosition(Vec3(-41.5f, 1.2f, 14.5f));
    player->setRotation(glm::angleAxis(glm::radians(-90.f), Vec3(0, 1, 0)));
    const std::string label = "Canvas/Subtitles/Backing/Text";
    for (int f = 0; f < 20 * 60 && text(label).empty(); ++f) frames(1);
    const std::string said = text(label);
    ASSERT_EQ(said.rfind("Guard: ", 0), 0u) << "'" << said << "'";
    std::vector<std::string> faults;
    auto lines = SubtitleLines::read(defaultContentDir(), "audio/voices/lines.yaml", faults);
    bool alert = false;
    for (const char* voice : {"guard_a", "guard_b", "guard_c"})
        for (int n = 1; n <= 4; ++n)
            if (const SpokenLine* l = lines->find("audio/voices/" + std::string(voice) + "/alert_" +
                                                  std::to_string(n) + ".ogg"))
                alert = alert || said == "Guard: " + l->text;
    EXPECT_TRUE(alert) << said << " is not an alert line";
    EXPECT_TRUE(log.contains("shows Canvas/Subtitles/Backing"));
}

}  // namespace
}  // namespace heist
