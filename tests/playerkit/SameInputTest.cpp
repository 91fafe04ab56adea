// One named axis, whoever drives it: a script line and a key through the control map move the
// player the same distance.
#include <SDL.h>

#include <string>

#include "platform/input/SdlInput.h"
#include "platform/runner/Script.h"
#include "tests/playerkit/KitFixture.h"

namespace heist::test {
namespace {

class Walk : public KitFixture {
public:
    void TestBody() override {}
};

TEST(SameInput, AScriptedAxisAndTheControlMapMoveThePlayerAlike) {
    constexpr int kFrames = 150;
    // From a script.
    Walk scripted;
    std::string err;
    auto script = Script::parse("0 axis Vertical 1\n0 axis Horizontal -1\n", "walk.script", err);
    ASSERT_TRUE(script) << err;
    for (int i = 0; i < kFrames; ++i) {
        script->runDue(scripted.engine, i * KitFixture::kFrame);
        scripted.engine.step(KitFixture::kFrame);
    }
    // From the keyboard, through the default control map (W forward, A left).
    Walk keyed;
    SdlInput sdl;
    for (SDL_Scancode s : {SDL_SCANCODE_W, SDL_SCANCODE_A}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = s;
        sdl.handleEvent(e);
    }
    for (int i = 0; i < kFrames; ++i) {
        sdl.apply(keyed.engine.input());
        keyed.engine.step(KitFixture::kFrame);
    }
    const Vec3 a = scripted.pos(), b = keyed.pos();
    EXPECT_GT(a.z, 5) << "forward is +z at the start";
    EXPECT_GT(a.x, 2) << "the view's left is +x";
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

}  // namespace
}  // namespace heist::test
