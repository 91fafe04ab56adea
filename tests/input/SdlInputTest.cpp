// Events are made by hand: the mapping needs no window or device.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/input/ControlMap.h"
#include "platform/input/SdlInput.h"

namespace heist::test {
namespace {

// The scancode is the one field set besides the type, so the mapping has to go by the key's
// position and not by the character it types.
SDL_Event key(SDL_Scancode s, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = s;
    return e;
}
// Takes -1 to 1 and scales by 32767, so a full push to the left is -32767 and not the lowest value
// of the type. The cast drops the fraction, 0.1 becoming 3276, which is why the stick checks allow
// a small tolerance.
SDL_Event padAxis(SDL_GameControllerAxis a, float v, SDL_JoystickID pad = 7) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(a);
    e.caxis.value = static_cast<Sint16>(v * 32767);
    return e;
}
// The default controller id is the same as in padAxis(), so sticks and buttons in one test come
// from one gamepad.
SDL_Event padButton(SDL_GameControllerButton b, bool down, SDL_JoystickID pad = 7) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}
// The position is in window units with y counted downward, as SDL reports it; the scaling and the
// flip to screen pixels belong to SdlInput.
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
    // handleEvent() just collects, and tests see the result after this call. newFrame() has to
    // come before apply(), so that the edges of the last frame are gone when the new ones arrive.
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
    // D is still held here, so the two directions add up to 0; letting go of D below leaves -1.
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
    // The expected values fit a dead zone of 0.2 with the rest stretched back to the full range:
    // 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and 1 stays 1. Without the stretching, the axis would
    // jump at the edge of the zone.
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
    // The key gives -1 and the stick, past its dead zone, about 0.125. The larger deflection is
    // taken whole; adding the two would give -0.875.
    sdl.handleEvent(key(SDL_SCANCODE_A, true));
    sdl.handleEvent(padAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.3f));
    frame();
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), -1) << "the key wins when pushed further";

    sdl.handleEvent(padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.4f));
    frame();
    EXPECT_FALSE(input.button("Fire1"));
    // The trigger goes from 0.4 to 0.9 between two frames, so the press counts as new in the
    // second one.
    sdl.handleEvent(padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.9f));
    sdl.handleEvent(padButton(SDL_CONTROLLER_BUTTON_A, true));
    frame();
    EXPECT_TRUE(input.buttonDown("Fire1")) << "a trigger past half travel";
    EXPECT_TRUE(input.button("Jump"));
}

TEST_F(Mapping, MouseMovesAxesPerFrameAndPointsInScreenPixels) {
    // The last value is the drawable height, needed to turn y around: 20 units from the top are 40
    // pixels, so the pointer is at 1440 - 40 = 1400.
    sdl.setWindowScale(2, 2, 1440);  // a high-density window: 2 pixels per window unit
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 100;
    m.motion.y = 20;
    // Relative movement is not multiplied by the window scale: 10 gives 1 and 4 gives 0.4, a
    // factor of 0.1. SDL counts upward movement as negative, so the sign is turned.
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
    // Movement belongs to the frame it arrived in, unlike a held key, and is back at 0 without any
    // further event.
    frame();
    EXPECT_FLOAT_EQ(input.axis("Mouse X"), 0) << "no movement this frame";

    sdl.handleEvent(mouseButton(SDL_BUTTON_LEFT, true, 50, 50));
    frame();
    EXPECT_TRUE(input.pointerPressed());
    EXPECT_TRUE(input.buttonDown("Fire1"));
    // No mouse-up event arrives here. releaseAll() stands in for it, and the next frame reports
    // the release like an ordinary one.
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
    // The pointer gets both events in this same frame and ends up released. Button state cannot
    // show both at once, so Down is reported now and Up in the next frame.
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
    // The map keeps its buttons in a list, so the entry is found by name and its keys are
    // replaced, which removes Space.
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

// Relative movement alone, since captures and mouse axes go by it rather than by the pointer's
// position.
SDL_Event mouseMotion(int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

// While the options wait for a binding, the next matching press goes to the control map and
// not to the game; anything else behaves as usual.
TEST_F(Mapping, ACaptureTakesTheNextMatchingPressAndKeepsItFromTheGame) {
    using D = InputDevice;
    // The device and the axis flag are what the capture waits for; an empty result means that it
    // must still be waiting. Mouse travel adds up over events: 20 + 20 is too little, 40 + 30 is
    // enough. A stick needs more than 0.3, and its direction is dropped, so -0.8 is delivered as
    // plain rightx. Escape is delivered even while a gamepad input is awaited.
    struct Case {
        const char* what;
        D device;
        bool axis;
        std::vector<SDL_Event> events;
        std::optional<CapturedInput> delivered;
        std::function<bool(const Input&)> gameSaw;  // what the game sees that frame
    } cases[] = {
        {"a key",
         D::Keyboard,
         false,
         {key(SDL_SCANCODE_SPACE, true)},
         CapturedInput{D::Keyboard, "Space"},
         [](const Input& in) { return !in.button("Jump"); }},
        {"Escape, whatever device is waited for",
         D::Gamepad,
         false,
         {key(SDL_SCANCODE_ESCAPE, true)},
         CapturedInput{D::Keyboard, "Escape"},
         [](const Input& in) { return !in.button("Cancel"); }},
        {"a gamepad button",
         D::Gamepad,
         false,
         {padButton(SDL_CONTROLLER_BUTTON_A, true)},
         CapturedInput{D::Gamepad, "a"},
         [](const Input& in) { return !in.button("Submit"); }},
        {"a trigger for a button",
         D::Gamepad,
         false,
         {padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.9f)},
         CapturedInput{D::Gamepad, "righttrigger"},
         [](const Input& in) { return !in.button("Fire1"); }},
        {"a stick is no button",
         D::Gamepad,
         false,
         {padAxis(SDL_CONTROLLER_AXIS_LEFTX, 1)},
         std::nullopt,
         [](const Input& in) { return in.axis("Horizontal") > 0.9f; }},
        {"a stick pushed a little",
         D::Gamepad,
         true,
         {padAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0.3f)},
         std::nullopt,
         [](const Input&) { return true; }},
        {"a stick pushed well over",
         D::Gamepad,
         true,
         {padAxis(SDL_CONTROLLER_AXIS_RIGHTX, -0.8f)},
         CapturedInput{D::Gamepad, "rightx", true},
         [](const Input&) { return true; }},
        {"a mouse button",
         D::Mouse,
         false,
         {mouseButton(SDL_BUTTON_X1, true, 5, 5)},
         CapturedInput{D::Mouse, "x1"},
         [](const Input& in) { return !in.pointerPressed(); }},
        {"a click while a key is waited for reaches the menu",
         D::Keyboard,
         false,
         {mouseButton(SDL_BUTTON_LEFT, true, 5, 5)},
         std::nullopt,
         [](const Input& in) { return in.pointerPressed(); }},
        {"the mouse moved a little",
         D::Mouse,
         true,
         {mouseMotion(20, 5), mouseMotion(20, 0)},
         std::nullopt,
         [](const Input& in) { return in.axis("Mouse X") == 0; }},
        {"the mouse moved well over",
         D::Mouse,
         true,
         {mouseMotion(40, 5), mouseMotion(30, 0)},
         CapturedInput{D::Mouse, "x", true},
         [](const Input& in) { return in.axis("Mouse X") == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New objects for each row, because a capture that got nothing stays open and would
        // swallow the first event of the next row.
        SdlInput fresh;
        ControlMap controls;
        fresh.setControlMap(&controls);
        // The capture has to be open before the events arrive, since handleEvent() decides whether
        // a press goes to it or to the game.
        controls.beginCapture(c.device, c.axis);
        for (const SDL_Event& e : c.events) fresh.handleEvent(e);
        input.newFrame();
        fresh.apply(input);
        const auto got = controls.takeCaptured();
        // Asserted so that, once there is a result, the expected value can be dereferenced too.
        ASSERT_EQ(got.has_value(), c.delivered.has_value());
        if (got) {
            EXPECT_EQ(got->device, c.delivered->device);
            EXPECT_EQ(got->name, c.delivered->name);
            EXPECT_EQ(got->axis, c.delivered->axis);
            EXPECT_FALSE(controls.capture()) << "one press ends the capture";
        }
        EXPECT_TRUE(c.gameSaw(input));
        // The Input belongs to the fixture and outlives the row, so held buttons and axes are
        // wiped by hand.
        input = Input{};
    }
}

TEST_F(Mapping, TheControlMapsChangesTakeEffectAtTheNextFrameAndHeldKeysLetGo) {
    ControlMap controls;
    sdl.setControlMap(&controls);
    controls.beginCapture(InputDevice::Keyboard, false);
    sdl.handleEvent(key(SDL_SCANCODE_J, true));  // taken by the capture
    frame();
    EXPECT_FALSE(input.button("Jump"));
    InputMap m = controls.map();
    // takeCaptured() hands the result over, so it is called once and used directly as the input to
    // bind.
    ASSERT_EQ(rebind(m, {"Jump", SlotPart::Button}, *controls.takeCaptured()).outcome,
              RebindOutcome::Bound);
    controls.replace(m);
    // This release belongs to the press the capture took, but by now J is bound to Jump. It must
    // neither press the button nor leave it held.
    sdl.handleEvent(key(SDL_SCANCODE_J, false));
    frame();
    EXPECT_FALSE(input.button("Jump")) << "the release of the captured key does not stick";
    sdl.handleEvent(key(SDL_SCANCODE_J, true));
    frame();
    EXPECT_TRUE(input.button("Jump"));
    // J is let go in the same frame, so a Jump still held could come from Space alone.
    sdl.handleEvent(key(SDL_SCANCODE_J, false));
    sdl.handleEvent(key(SDL_SCANCODE_SPACE, true));
    frame();
    EXPECT_FALSE(input.button("Jump")) << "Space is no longer Jump's";
}

}  // namespace
}  // namespace heist::test
