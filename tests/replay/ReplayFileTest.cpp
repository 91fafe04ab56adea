// The replay file: every value reads back bit for bit, and a file that is not a replay (or was
// cut short) is refused with its line.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/replay/ReplayFile.h"

namespace heist::test {
namespace {

TEST(ReplayFile, EverythingReadsBackExactly) {
    ReplayFile f;
    // Too large for 32 bits, so a seed narrowed on the way would show.
    f.header.seed = 987654321012345ull;
    f.header.contentHash = "0123456789abcdef";
    f.header.revision = "v1.2 dirty";
    f.header.scene = "gameplay";
    // One value of each type: int, float and string. The string holds a space, a backslash and a
    // line break, which a format made of lines and words has to escape.
    f.header.save = {{"Coins", 500}, {"Vol", 0.1f}, {"Name", std::string("a b\\c\nd")}};
    f.axisNames = {"Horizontal", "Mouse X"};
    f.buttonNames = {"Jump"};
    ReplayFrame a;
    a.realDelta = 1.0f / 60;
    a.axes = {{0, 0.1f}, {1, -3.25e-7f}};
    a.buttons = {{0, true}};
    a.pointer = {{{10.5f, 20.25f}, true}, {{11, 21}, false}};
    a.moved = true;
    a.pointerAt = {12, 22};
    a.actions = {"click Canvas/Start Button", "set Key string two words"};
    // A frame with no input at all, so empty lists are covered too.
    ReplayFrame b;
    b.realDelta = 0.1f;
    f.frames = {a, b};
    f.checks = {{1, 0xfedcba9876543210ull, {{"roots/Canvas", 7}, {"save", 0}}}};
    std::string error;
    auto back = ReplayFile::parse(f.toText(), "r", error);
    ASSERT_TRUE(back) << error;
    // Comparing the texts covers every field that is written. The checks below compare values with
    // the originals, which also catches a loss that both texts would share.
    EXPECT_EQ(back->toText(), f.toText());
    EXPECT_EQ(back->header.seed, f.header.seed);
    EXPECT_EQ(std::get<std::string>(back->header.save[2].value), "a b\\c\nd");
    EXPECT_EQ(back->frames[0].axes[1].second, -3.25e-7f);
    EXPECT_EQ(back->frames[0].actions[0], "click Canvas/Start Button");
    EXPECT_EQ(back->frames[1].realDelta, 0.1f);
    EXPECT_EQ(back->checks[0].hash, 0xfedcba9876543210ull);
}

TEST(ReplayFile, AnythingElseIsRefusedWithItsLine) {
    const std::string head = "heist-replay 1\nseed 1\nscene s\nname axis A\n";
    const std::pair<std::string, std::string> cases[] = {
        {"", "r:1: not a replay"},
        {"heist-replay 2\n", "r:1: not a replay"},
        {head + "f 0x1p-6\n", "r:5: the replay ends early"},
        {head + "f nan\nend\n", "r:5: a frame's duration"},
        {head + "f 2\nend\n", "r:5: a frame's duration"},
        {head + "f 0x1p-6 a 3 1\nend\n", "r:5: bad axis change"},
        {head + "f 0x1p-6 a 0 inf\nend\n", "r:5: bad axis change"},
        {head + "f 0x1p-6 b 0 1\nend\n", "r:5: bad button change"},
        {head + "f 0x1p-6 q\nend\n", "r:5: unknown frame item 'q'"},
        {head + "c 3 ab\nend\n", "r:5: a check must follow its frame"},
        {head + "save int K 99999999999\nend\n", "r:5: an int save value"},
        {head + "save string K x\nend\n", "r:5: bad string save value"},
        {head + "wat\nend\n", "r:5: unknown record 'wat'"},
        {head + "end\nf 0x1p-6\n", "r:6: text after 'end'"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(ReplayFile::parse(text, "r", error)) << text;
        // rfind with position 0 matches only at the start, so each expected message is a prefix
        // and the parser may add detail after it.
        EXPECT_EQ(error.rfind(message, 0), 0u) << error << "\n-- for --\n" << text;
    }
}

}  // namespace
}  // namespace heist::test
