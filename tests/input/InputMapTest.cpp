/*
 * Checks the text form of the controls in both directions: toYaml() writes an InputMap out, and
 * parse() reads text back on top of the defaults, or returns nothing and fills in an error. The
 * first tests work on strings alone. The later ones go through loadOrCreate() in a temporary
 * directory, which writes the defaults where no file exists and falls back to them, with one
 * logged error, where the file is faulty. InputMap::defaults() is the yardstick for most of the
 * comparisons.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/input/InputMap.h"

namespace heist::test {
namespace {

TEST(InputMapFile, DefaultsRoundTripThroughTheFileForm) {
    InputMap d = InputMap::defaults();
    std::string error;
    auto back = InputMap::parse(d.toYaml(), "input.yaml", error);
    // An assertion rather than an expectation, because the lines below dereference the result,
    // which is empty after a fault.
    ASSERT_TRUE(back) << error;
    // The loops index both maps with one counter, so unequal sizes have to stop the test here.
    ASSERT_EQ(back->axes.size(), d.axes.size());
    ASSERT_EQ(back->buttons.size(), d.buttons.size());
    for (std::size_t i = 0; i < d.axes.size(); ++i) {
        const auto &a = d.axes[i], &b = back->axes[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.negative, b.negative);
        EXPECT_EQ(a.positive, b.positive);
        EXPECT_EQ(a.gamepad, b.gamepad);
        EXPECT_EQ(a.mouse, b.mouse);
        EXPECT_FLOAT_EQ(a.sensitivity, b.sensitivity);
        EXPECT_EQ(a.invert, b.invert);
    }
    for (std::size_t i = 0; i < d.buttons.size(); ++i) {
        EXPECT_EQ(d.buttons[i].name, back->buttons[i].name);
        EXPECT_EQ(d.buttons[i].keys, back->buttons[i].keys);
        EXPECT_EQ(d.buttons[i].mouse, back->buttons[i].mouse);
        EXPECT_EQ(d.buttons[i].gamepad, back->buttons[i].gamepad);
    }
    // The comparison above would also pass if both maps lacked a control, so these names are
    // looked up on their own.
    for (const char* name : {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse Scroll Wheel"})
        EXPECT_TRUE(d.axis(name)) << name;
    for (const char* name : {"Fire1", "Jump", "Use", "Submit", "Cancel"})
        EXPECT_TRUE(d.button(name)) << name;
}

TEST(InputMapFile, NamesWithControlCharactersReadBackAsWritten) {
    InputMap m = InputMap::defaults();
    // The length is given because the name holds a zero byte: without it the string would end
    // after Odd and \x01, at 4 characters instead of 14. The tab, the quotes and the backslash
    // need escaping in the file as well.
    m.axes[0].name = std::string("Odd\x01\0name\t\"q\"\\", 14);
    m.buttons[0].name = "Line\nbreak\x7f";
    std::string error;
    auto back = InputMap::parse(m.toYaml(), "input.yaml", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->axes[0].name, m.axes[0].name);
    EXPECT_EQ(back->buttons[0].name, m.buttons[0].name);
}

TEST(InputMapFile, PlayerEditsAreReadAndMissingControlsKeepTheirDefaults) {
    std::string error;
    // Jump and Horizontal are replaced whole, Wave is new, and the rest stays at the defaults. The
    // bracket key is quoted because a bare [ opens a list in YAML.
    auto m = InputMap::parse(R"(
buttons:
  Jump: {keys: [J, "["], gamepad: [b]}
  Wave: {keys: [Q], mouse: [x1]}
axes:
  Horizontal: {negative: [Keypad 4], positive: [Keypad 6], deadZone: 0.3}
)",
                             "input.yaml", error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->button("Jump")->keys, (std::vector<std::string>{"J", "["}));
    EXPECT_EQ(m->button("Jump")->gamepad, std::vector<std::string>{"b"});
    EXPECT_TRUE(m->button("Wave"));
    EXPECT_FLOAT_EQ(m->axis("Horizontal")->deadZone, 0.3f);
    EXPECT_TRUE(m->axis("Horizontal")->gamepad.empty())
        << "a listed control is exactly what the file says";
    ASSERT_TRUE(m->button("Fire1")) << "controls the file leaves out keep their defaults";
    EXPECT_EQ(m->button("Fire1")->keys, InputMap::defaults().button("Fire1")->keys);
    EXPECT_TRUE(m->axis("Mouse Scroll Wheel"));
}

TEST(InputMapFile, FaultsNameTheFileLineAndWhat) {
    struct Case {
        const char* text;
        const char* where;
        const char* what;
    } cases[] = {
        {"buttons:\n  Jump: {keys: [Spacebar]}\n", "input.yaml:2:", "unknown key 'Spacebar'"},
        {"buttons:\n  Jump: {keys: [Space], mouse: [thumb]}\n",
         "input.yaml:2:", "unknown mouse button 'thumb'"},
        {"buttons:\n  Jump: {gamepad: [triangle]}\n",
         "input.yaml:2:", "unknown gamepad button 'triangle'"},
        {"buttons:\n  Jump: {key: [Space]}\n", "input.yaml:2:", "unknown setting 'key'"},
        {"axes:\n  Horizontal:\n    gamepad: stick\n",
         "input.yaml:3:", "unknown gamepad axis 'stick'"},
        {"axes:\n  Horizontal: {mouse: z}\n", "input.yaml:2:", "unknown mouse axis 'z'"},
        {"axes:\n  Horizontal: {sensitivity: fast}\n", "input.yaml:2:", "expected a number"},
        {"axes:\n  Horizontal: {deadZone: 1.5}\n", "input.yaml:2:", "deadZone must be"},
        {"axes:\n  Horizontal: [A, D]\n", "input.yaml:2:", "expected a map"},
        {"controls: {}\n", "input.yaml:1:", "unknown section 'controls'"},
        {"buttons:\n  Jump: {keys: [Space]\n", "input.yaml:", ""},  // YAML syntax error
        {"- just\n- a list\n", "input.yaml:1:", "expected a map"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a message from an earlier case cannot satisfy a later
        // one.
        std::string error;
        EXPECT_FALSE(InputMap::parse(c.text, "input.yaml", error)) << c.text;
        EXPECT_NE(error.find(c.where), std::string::npos) << "got: " << error;
        EXPECT_NE(error.find(c.what), std::string::npos) << "got: " << error;
    }
}

// SetUp() removes the directory but does not create it, since one test needs the whole path to be
// missing. A test that wants a file there creates the directory first.
struct MappingFile : ::testing::Test {
    void SetUp() override {
        dir =
            std::filesystem::temp_directory_path() / ("heist-input-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(MappingFile, AMissingFileIsCreatedWithTheDefaults) {
    // Neither the directory nor sub exists yet, so loadOrCreate() has to make both before it can
    // write.
    auto path = (dir / "sub" / "input.yaml").string();
    LogCapture log;
    InputMap m = InputMap::loadOrCreate(path);
    // A missing file is the normal first start, not a fault, so nothing may be logged.
    EXPECT_TRUE(log.lines().empty());
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(m.buttons.size(), InputMap::defaults().buttons.size());
    std::string error;
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    // The file just written has to pass parse() too, or the next start would reject it.
    EXPECT_TRUE(InputMap::parse(ss.str(), path, error)) << error;
}

TEST_F(MappingFile, ABadFileLogsOneErrorAndPlaysWithTheDefaultsLeavingTheFile) {
    std::filesystem::create_directories(dir);
    auto path = (dir / "input.yaml").string();
    // The known name is Space, so this one word makes the file faulty.
    const std::string text = "buttons:\n  Jump: {keys: [Spacebar]}\n";
    std::ofstream(path) << text;
    LogCapture log;
    InputMap m = InputMap::loadOrCreate(path);
    // Exactly one line, and asserted, because the checks below read the first entry.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find(path + ":2:"), std::string::npos) << log.lines()[0].text;
    EXPECT_NE(log.lines()[0].text.find("default controls"), std::string::npos);
    // A faulty file contributes nothing: Jump is back on its default keys rather than left without
    // one.
    EXPECT_EQ(m.button("Jump")->keys, InputMap::defaults().button("Jump")->keys);
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), text) << "the player's file is left for them to fix";
}

}  // namespace
}  // namespace heist::test
