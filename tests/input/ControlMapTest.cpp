// The control map as the options keep it: written at every change, read back at the next
// start, older files brought up to date, and a file that cannot be written reported.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/input/ControlMap.h"
#include "platform/input/SdlInput.h"

namespace heist::test {
namespace {

namespace fs = std::filesystem;

// A fresh directory per test, named after the process id so that test programs running side by
// side do not share files. The constructor clears what an earlier run with the same id left, and
// input.yaml itself is not created: a test that needs one calls write() first.
struct ControlFile : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("heist-controls-" + std::to_string(::getpid()));
    fs::path file = dir / "input.yaml";
    ControlFile() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // The error_code overload is used because the throwing one would end the program if the
    // removal failed inside a destructor.
    ~ControlFile() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // later load() opens the file.
    void write(const std::string& text) { std::ofstream(file) << text; }
    std::string read() const {
        std::ifstream in(file);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(ControlFile, ARebindingIsWrittenAtOnceAndHoldsInTheNextRun) {
    {
        // The inner scope destroys this map before the next one loads, so K can reach the second
        // map through the file alone.
        ControlMap controls;
        controls.load(file.string());
        EXPECT_FALSE(fs::exists(file)) << "nothing is written before anything changes";
        InputMap m = controls.map();
        ASSERT_EQ(rebind(m, {"Jump", SlotPart::Button}, {InputDevice::Keyboard, "K"}).outcome,
                  RebindOutcome::Bound);
        // Taken before replace(), so that the check below shows the number rising with the change;
        // the exact step is left open.
        const auto before = controls.revision();
        EXPECT_TRUE(controls.replace(m));
        EXPECT_GT(controls.revision(), before);
        EXPECT_FALSE(fs::exists(file.string() + ".tmp")) << "the file is complete";
    }
    ControlMap next;  // the next start
    next.load(file.string());
    ASSERT_TRUE(next.map().button("Jump"));
    EXPECT_EQ(next.map().button("Jump")->keys, std::vector<std::string>{"K"});
    // The reloaded map is followed through to the game: scancode K, handled by an SdlInput that
    // reads this map, has to raise Jump.
    SdlInput sdl;
    sdl.setControlMap(&next);
    Input input;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_K;
    sdl.handleEvent(e);
    sdl.apply(input);
    EXPECT_TRUE(input.button("Jump"));

    // replace() writes again over the K binding, so a third load finds Space.
    next.replace(InputMap::defaults());  // reset to the defaults
    ControlMap third;
    third.load(file.string());
    EXPECT_EQ(third.map().button("Jump")->keys, std::vector<std::string>{"Space"});
}

// Files from before the stick looked through axes of its own carried it on the mouse's axes.
TEST_F(ControlFile, AnOlderFileMovesTheLookStickOntoItsOwnAxes) {
    // One old entry holds both devices. Loading splits it: rightx and its scale of 1.5 go to Look
    // X while the mouse keeps 0.2, and the invert flag of Mouse Y moves with the stick to Look Y.
    write(R"(axes:
  "Mouse X": {mouse: x, sensitivity: 0.2, gamepad: rightx, gamepadScale: 1.5}
  "Mouse Y": {mouse: y, sensitivity: 0.2, gamepad: righty, invert: true}
)");
    ControlMap controls;
    controls.load(file.string());
    const InputMap& m = controls.map();
    EXPECT_EQ(m.axis("Mouse X")->gamepad, "");
    EXPECT_FLOAT_EQ(m.axis("Mouse X")->sensitivity, 0.2f) << "the player's mouse speed stays";
    EXPECT_EQ(m.axis("Look X")->gamepad, "rightx");
    EXPECT_FLOAT_EQ(m.axis("Look X")->gamepadScale, 1.5f);
    EXPECT_EQ(m.axis("Look Y")->gamepad, "righty");
    EXPECT_TRUE(m.axis("Look Y")->invert);
    EXPECT_FALSE(m.axis("Mouse Y")->invert);
    EXPECT_EQ(bindingConflicts(m), std::vector<std::string>{});
}

TEST_F(ControlFile, AFileThatCannotBeWrittenIsReportedAndTheNewControlsStillHold) {
    // A plain file stands where the path needs a folder, so opening input.yaml fails whatever
    // rights the user running the tests has.
    const fs::path blocked = dir / "not-a-folder";
    std::ofstream(blocked) << "x";
    LogCapture log;
    ControlMap controls;
    controls.load((blocked / "input.yaml").string());
    InputMap m = controls.map();
    ASSERT_EQ(rebind(m, {"Jump", SlotPart::Button}, {InputDevice::Keyboard, "K"}).outcome,
              RebindOutcome::Bound);
    // False speaks of the write alone; the map in memory has already taken the new binding, as the
    // last check shows.
    EXPECT_FALSE(controls.replace(m));
    EXPECT_TRUE(log.contains("could not be written"));
    EXPECT_EQ(controls.map().button("Jump")->keys, std::vector<std::string>{"K"});
}

}  // namespace
}  // namespace heist::test
