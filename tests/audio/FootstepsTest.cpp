// The footstep set file: what a broken file reports, and how a step is picked from a set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/audio/Footsteps.h"
#include "platform/core/Random.h"

namespace fs = std::filesystem;

namespace heist::test {
namespace {

/// A content folder with three clip files (contents do not matter to the set file).
struct FootstepFile : ::testing::Test {
    // The process id keeps test processes that run at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("heist-steps-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::create_directories(dir / "audio");
        // The set file's clip paths are checked against these files, so a clip used in a valid
        // case must be listed here. gone.ogg is left out on purpose.
        for (const char* f : {"a1.ogg", "a2.ogg", "a3.ogg", "b1.ogg"})
            std::ofstream(dir / "audio" / f) << "x";
    }
    void TearDown() override { fs::remove_all(dir); }
    // Overwrites the same steps.yaml on every call. The temporary stream closes at the end of its
    // statement, so the text is on disk before it is parsed.
    std::shared_ptr<const Footsteps> read(const std::string& text,
                                          std::vector<std::string>& faults) {
        std::ofstream(dir / "steps.yaml") << text;
        return Footsteps::read(dir.string(), "steps.yaml", faults);
    }
};

TEST_F(FootstepFile, BrokenFilesNameTheLineAndTheFault) {
    struct Case {
        const char* name;
        const char* text;
        // Where it starts with a number, as in ':3:', that is the line of the fault counted from
        // 1.
        const char* fault;  // part of the one expected message
        // A fault costs as little as possible: with 'missing clip' set a survives on its other
        // clip, and with 'empty list' b is dropped while a stays, so both expect 1.
        std::size_t sets;   // sets that survive
    } cases[] = {
        {"not a map", "- a\n", ":1: a footstep file is a map", 0},
        {"no sets", "fallback: a\n", "'sets' must map surface names", 0},
        {"unknown key", "fallback: a\nsets: {a: [audio/a1.ogg]}\nvolume: 2\n",
         ":3: unknown key 'volume'", 1},
        {"missing clip", "fallback: a\nsets:\n  a: [audio/a1.ogg, audio/gone.ogg]\n",
         ":3: surface 'a': no sound file 'audio/gone.ogg'", 1},
        {"empty list", "fallback: a\nsets:\n  a: [audio/a1.ogg]\n  b: []\n",
         ":4: surface 'b': expected a list of one or more clips", 1},
        {"listed twice", "fallback: a\nsets:\n  a: [audio/a1.ogg]\n  a: [audio/a2.ogg]\n",
         "given twice", 1},
        {"fallback not a set", "fallback: c\nsets: {a: [audio/a1.ogg]}\n",
         ":1: fallback 'c' is not one of the sets", 1},
        {"no fallback", "sets: {a: [audio/a1.ogg]}\n", "'fallback' must name one of the sets", 1},
    };
    for (const Case& c : cases) {
        // Fresh for every case, so that the count of one below belongs to this case alone.
        std::vector<std::string> faults;
        auto steps = read(c.text, faults);
        // An ASSERT because the next lines index faults[0]. It ends the whole test, so cases after
        // a failing one are not run.
        ASSERT_EQ(faults.size(), 1u) << c.name << ": " << ::testing::PrintToString(faults);
        EXPECT_NE(faults[0].find("steps.yaml"), std::string::npos) << c.name << ": " << faults[0];
        EXPECT_NE(faults[0].find(c.fault), std::string::npos) << c.name << ": " << faults[0];
        EXPECT_EQ(steps->sets().size(), c.sets) << c.name;
    }
    std::vector<std::string> faults;
    // A file that cannot be read still yields an object, not null: callers may use it directly and
    // get a null clip from pick.
    auto none = Footsteps::read(dir.string(), "absent.yaml", faults);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("absent.yaml"), std::string::npos) << faults[0];
    int last = -1;
    EXPECT_EQ(none->pick("a", last), nullptr);
}

TEST_F(FootstepFile, AStepPlaysItsSurfacesSetOrTheFallbackAndNeverTheSameClipTwice) {
    std::vector<std::string> faults;
    auto steps = read(
        "fallback: b\nsets:\n  a: [audio/a1.ogg, audio/a2.ogg, audio/a3.ogg]\n  b: "
        "[audio/b1.ogg]\n",
        faults);
    ASSERT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    EXPECT_EQ(steps->setFor("a")->surface, "a");
    EXPECT_EQ(steps->setFor("gravel")->surface, "b");

    // A fixed seed makes the 60 picks the same on every run.
    Random::seed(7);
    // Starts at -1, meaning no clip has been picked yet. The loop does not assign it, so carrying
    // the previous choice from step to step is left to pick.
    int last = -1;
    std::set<std::string> heard;
    std::string previous;
    // With repeats ruled out, a step chooses between two of the three clips, so 60 steps are ample
    // to hear them all.
    for (int i = 0; i < 60; ++i) {
        ClipRef c = steps->pick("a", last);
        ASSERT_TRUE(c);
        // previous is empty on the first step, so the comparison starts to matter on the second.
        EXPECT_NE(c->name, previous) << "step " << i;
        previous = c->name;
        heard.insert(c->name);
    }
    // Clip names are the file names without folder or extension: audio/a1.ogg is heard as a1.
    EXPECT_EQ(heard, (std::set<std::string>{"a1", "a2", "a3"}));
    // A set of one repeats it; the fallback serves surfaces the file does not know.
    EXPECT_EQ(steps->pick("b", last)->name, "b1");
    EXPECT_EQ(steps->pick("b", last)->name, "b1");
    EXPECT_EQ(steps->pick("carpet", last)->name, "b1");
}

}  // namespace
}  // namespace heist::test
