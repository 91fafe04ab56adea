// The mouse (and the touch look area) and the gamepad's stick turn the view at speeds of
// their own, each with its own invert, as the options store them.
#include "platform/playerkit/LookSettings.h"
#include "tests/camera/RigFixture.h"

namespace heist::test {
namespace {

using LookSpeed = RigFixture;

TEST_F(LookSpeed, MouseAndStickTurnAtTheirOwnSpeedsAndInverts) {
    auto* options = engine.createObject("Options")->addComponent<LookSettings>();
    options->setSensitivity(2);
    options->setStickSensitivity(0.5f);
    options->setStickInvertY(true);
    run(0.1);
    look->loadSettings();
    struct Case {
        const char* axis;
        float value;
        float yaw, pitch;  // degrees the view turns (degreesPerUnit 1.5)
    } cases[] = {
        {"Mouse X", 10, 30, 0},
        {"Look X", 1, 0.75f, 0},
        {"Mouse Y", 10, 0, 30},
        {"Look Y", 1, 0, -0.75f},  // the stick's invert only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        const float yaw = look->yaw, pitch = look->pitch;
        engine.input().setAxis(c.axis, c.value);
        run(kFrame);
        engine.input().setAxis(c.axis, 0);
        EXPECT_NEAR(look->yaw - yaw, c.yaw, 1e-3f);
        EXPECT_NEAR(look->pitch - pitch, c.pitch, 1e-3f);
        run(kFrame);
    }
    options->setStickSensitivity(99);
    EXPECT_FLOAT_EQ(lookkeys::stickSensitivity(engine), lookkeys::kMaxSensitivity);
}

}  // namespace
}  // namespace heist::test
