// Events are made by hand: the mapping needs no window or device.
#include <gtest/gtest.h>

#include "platform/input/SdlInput.h"

namespace heist::test {
namespace {

SDL_Event key(SDL_Scancode s, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = s;
    return e;
}
SDL_Event padAxis(SDL_GameControllerAxis a, float v, SDL_JoystickID pad = 7) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(a);
    e.caxis.value = static_cast<Sint16>(v * 32767);
    return e;
}
SDL_Event padButton(SDL_GameControllerButton b, bool down, SDL_JoystickID pad = 7) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}
SDL_Event mouseButton(Uint8 b, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = b;
    e.button.x = x;
    e.button.y = y;
    return e;
}

struct Mapping : ::testing::Test {
    SdlInput sdl;
    Input input;
    void frame() {
        input.newFrame();
        sdl.apply(input);
    }
};

TEST_F(Mapping, KeysDriveAxesAndButtonsWithEdgesForOneFrame) {
    sdl.handleEvent(key(SDL_SCANCODE_D, true));
    sdl.handleEvent(key(SDL_SCANCODE_SPACE, true));
    frame();
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 1);
    EXPECT_TRUE(input.button("Jump"));
    EXPECT_TRUE(input.buttonDown("Jump"));
    frame();
    EXPECT_TRUE(input.button("Jump"));
    EXPECT_FALSE(input.buttonDown("Jump")) << "down is true only in the frame it happened";
    sdl.handleEvent(key(SDL_SCANCODE_A, true));
    frame();
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0) << "opposite keys cancel";
    sdl.handleEvent(key(SDL_SCANCODE_D, false));
    sdl.handleEvent(key(SDL_SCANCODE_SPACE, false));
    frame();
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), -1);
    EXPECT_TRUE(input.buttonUp("Jump"));
    // Two keys bound to one button: releasing one keeps it held.
    sdl.handleEvent(key(SDL_SCANCODE_RETURN, true));
    sdl.handleEvent(key(SDL_SCANCODE_KP_ENTER, true));
    sdl.handleEvent(key(SDL_SCANCODE_RETURN, false));
    frame();
    EXPECT_TRUE(input.button("Submit"));
}

TEST_F(Mapping, GamepadSticksUseTheDeadZoneAndTriggersActAsButtons) {
    struct Case {
        float stick, expected;
    } cases[] = {{0.1f, 0}, {-0.19f, 0}, {0.6f, 0.5f}, {1, 1}, {-1, -1}};
    for (const auto& c : cases) {
        sdl.handleEvent(padAxis(SDL_CONTROLLER_AXIS_LEFTX, c.stick));
        frame();
        EXPECT_NEAR(input.axis("Horizontal"), c.expected, 1e-3) << c.stick;
    }
    sdl.handleEvent(padAxis(SDL_CONTROLLER_AXIS_LEFTY, -1));  // stick pushed up
    frame();
    EXPECT_NEAR(input.axis("Vertical"), 1, 1e-3) << "gamepad y is inverted so up is forward";
    sdl.handleEvent(key(SDL_SCANCODE_A, true));
    sdl.handleEvent(padAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.3f));
    frame();
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), -1) << "the key wins when pushed further";

    sdl.handleEvent(padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.4f));
    frame();
    EXPECT_FALSE(input.button("Fire1"));
    sdl.handleEvent(padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.9f));
    sdl.handleEvent(padButton(SDL_CONTROLLER_BUTTON_A, true));
    frame();
    EXPECT_TRUE(input.buttonDown("Fire1")) << "a trigger past half travel";
    EXPECT_TRUE(input.button("Jump"));
}

TEST_F(Mapping, MouseMovesAxesPerFrameAndPointsInScreenPixels) {
    sdl.setWindowScale(2, 2, 1440);  // a high-density window: 2 pixels per window unit
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 100;
    m.motion.y = 20;
    m.motion.xrel = 10;
    m.motion.yrel = -4;
    sdl.handleEvent(m);
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.y = 2;
    sdl.handleEvent(w);
    frame();
    EXPECT_FLOAT_EQ(input.axis("Mouse X"), 1);
    EXPECT_FLOAT_EQ(input.axis("Mouse Y"), 0.4f) << "moving up is positive";
    EXPECT_FLOAT_EQ(input.axis("Mouse Scroll Wheel"), 0.2f);
    EXPECT_EQ(input.pointer(), Vec2(200, 1440 - 40)) << "origin bottom-left, drawable pixels";
    frame();
    EXPECT_FLOAT_EQ(input.axis("Mouse X"), 0) << "no movement this frame";

    sdl.handleEvent(mouseButton(SDL_BUTTON_LEFT, true, 50, 50));
    frame();
    EXPECT_TRUE(input.pointerPressed());
    EXPECT_TRUE(input.buttonDown("Fire1"));
    sdl.releaseAll();  // focus lost while held
    frame();
    EXPECT_FALSE(input.pointerPressed());
    EXPECT_TRUE(input.buttonUp("Fire1"));
}

// A quick click, a touchpad tap or any press during a slow frame brings the press and the
// release within one frame: both must arrive, in order.
TEST_F(Mapping, APressAndReleaseWithinOneFrameStillCount) {
    sdl.handleEvent(mouseButton(SDL_BUTTON_LEFT, true, 50, 50));
    sdl.handleEvent(mouseButton(SDL_BUTTON_LEFT, false, 52, 50));
    sdl.handleEvent(key(SDL_SCANCODE_SPACE, true));
    sdl.handleEvent(key(SDL_SCANCODE_SPACE, false));
    sdl.handleEvent(padButton(SDL_CONTROLLER_BUTTON_START, true));
    sdl.handleEvent(padButton(SDL_CONTROLLER_BUTTON_START, false));
    frame();
    ASSERT_EQ(input.pointerEvents().size(), 2u);
    EXPECT_TRUE(input.pointerEvents()[0].pressed);
    EXPECT_FALSE(input.pointerEvents()[1].pressed);
    EXPECT_FALSE(input.pointerPressed());
    EXPECT_TRUE(input.buttonDown("Fire1"));
    EXPECT_TRUE(input.buttonDown("Jump"));
    EXPECT_TRUE(input.buttonDown("Pause"));
    frame();
    EXPECT_TRUE(input.pointerEvents().empty());
    EXPECT_TRUE(input.buttonUp("Jump"));
    EXPECT_FALSE(input.button("Jump"));
}

TEST_F(Mapping, ARemappedFileTakesEffect) {
    InputMap m = InputMap::defaults();
    for (auto& b : m.buttons)
        if (b.name == "Jump") b.keys = {"J"};
    sdl.setMap(m);
    sdl.handleEvent(key(SDL_SCANCODE_SPACE, true));
    frame();
    EXPECT_FALSE(input.button("Jump"));
    sdl.handleEvent(key(SDL_SCANCODE_J, true));
    frame();
    EXPECT_TRUE(input.button("Jump"));
}

}  // namespace
}  // namespace heist::test
