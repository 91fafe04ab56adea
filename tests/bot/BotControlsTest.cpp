// The bot's hands: what a frame sees of its presses, holds, axes and taps. A press must be one
// edge (down in one frame, up in the next), never a held button or a lost press.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "tools/bot/BotControls.h"

namespace heist::test {
namespace {

/// What one frame saw of the button "Use".
struct Seen {
    bool held, down, up;
    bool operator==(const Seen&) const = default;
};

struct Hands : ::testing::Test {
    Engine engine;
    BotControls controls;
    /// Applies the controls, reads the frame's input as game code would, ends the frame.
    Seen frame() {
        controls.apply(engine);
        const Input& in = engine.input();
        Seen s{in.button("Use"), in.buttonDown("Use"), in.buttonUp("Use")};
        engine.step(1.0 / 60);
        return s;
    }
};

TEST_F(Hands, APressIsOneFrameDownThenUpAndTwoPressesAreTwoEdges) {
    controls.press("Use");
    EXPECT_EQ(frame(), (Seen{true, true, false}));
    EXPECT_EQ(frame(), (Seen{false, false, true}));
    EXPECT_EQ(frame(), (Seen{false, false, false}));

    // Asked again while the last press is still being let go: it waits its frame.
    controls.press("Use");
    EXPECT_EQ(frame(), (Seen{true, true, false}));
    controls.press("Use");
    EXPECT_EQ(frame(), (Seen{false, false, true}));
    EXPECT_EQ(frame(), (Seen{true, true, false}));
    EXPECT_EQ(frame(), (Seen{false, false, true}));
}

TEST_F(Hands, HeldButtonsAndAxesStayUntilLetGo) {
    controls.hold("Use", true);
    controls.axis("Vertical", 0.5f);
    EXPECT_EQ(frame(), (Seen{true, true, false}));
    EXPECT_EQ(frame(), (Seen{true, false, false}));
    controls.press("Use");  // a press of a held button cannot go down again
    EXPECT_EQ(frame(), (Seen{true, false, false}));
    EXPECT_FLOAT_EQ(engine.input().axis("Vertical"), 0.5f);
    controls.release();
    EXPECT_EQ(frame(), (Seen{false, false, true}));
    EXPECT_FLOAT_EQ(engine.input().axis("Vertical"), 0.f);
}

TEST_F(Hands, ATapIsAPressAndAReleaseWithinOneFrame) {
    controls.tap({100, 200});
    controls.apply(engine);
    const auto& events = engine.input().pointerEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].pressed);
    EXPECT_FALSE(events[1].pressed);
    EXPECT_EQ(events[1].position, Vec2(100, 200));
    EXPECT_FALSE(engine.input().pointerPressed());
    engine.step(1.0 / 60);
    controls.apply(engine);
    EXPECT_TRUE(engine.input().pointerEvents().empty()) << "a tap is made once";
}

}  // namespace
}  // namespace heist::test
