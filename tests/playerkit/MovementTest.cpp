// The player's body on a small level: walls, steps, slopes, a low beam and a fall.
#include <cmath>
#include <functional>

#include "tests/playerkit/KitFixture.h"

namespace heist::test {
namespace {

/// A ramp rising toward +z whose top surface meets the floor at z = 2.
void ramp(KitFixture& f, float degrees) {
    const float t = glm::radians(degrees);
    f.box("Ramp",
          Vec3(0, 5 * std::sin(t) - 0.1f * std::cos(t), 2 + 0.1f * std::sin(t) + 5 * std::cos(t)),
          Vec3(4, 0.2f, 10), Vec3(-degrees, 0, 0));
}

struct MoveCase {
    const char* name;
    std::function<void(KitFixture&)> build;  // the level piece in front of the player
    double walkSeconds;
    std::function<void(KitFixture&)> check;
    float strafe = 0;  // the sideways control held with forward (positive right)
};

class Movement : public KitFixture, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Movement, OnTheFixtureLevel) {
    const MoveCase& c = GetParam();
    c.build(*this);
    run(0.2);  // settle onto the floor
    ASSERT_TRUE(walker->grounded);
    engine.input().setAxis("Horizontal", c.strafe);
    walkForward(c.walkSeconds);
    c.check(*this);
}

const MoveCase kCases[] = {
    {"WallStopsTheBody",
     [](KitFixture& f) { f.box("Wall", Vec3(0, 1.5f, 3.25f), Vec3(6, 3, 0.5f)); }, 2.0,
     [](KitFixture& f) {
         // The capsule's front ends at the wall's face (z = 3), kept a skin's width away.
         EXPECT_LT(f.pos().z, 3 - f.walker->radius);
         EXPECT_GT(f.pos().z, 3 - f.walker->radius - 0.06f);
         EXPECT_NEAR(f.feet(), 0.02f, 0.02f);
     }},
    {"WallMetAtAnAngleIsSlidAlong",
     [](KitFixture& f) { f.box("Wall", Vec3(0, 1.5f, 3.25f), Vec3(30, 3, 0.5f)); }, 2.0,
     [](KitFixture& f) {
         EXPECT_LT(f.pos().z, 3 - f.walker->radius);
         EXPECT_LT(f.pos().x, -3) << "it keeps going along the wall, to the view's right (-x)";
     },
     1},
    {"StepOf30cmIsClimbed",
     [](KitFixture& f) { f.box("Step", Vec3(0, 0.15f, 5), Vec3(6, 0.3f, 6)); }, 1.5,
     [](KitFixture& f) {
         EXPECT_GT(f.pos().z, 3);
         EXPECT_NEAR(f.feet(), 0.32f, 0.03f);
         EXPECT_TRUE(f.walker->grounded);
     }},
    {"StepOf60cmIsNot", [](KitFixture& f) { f.box("Step", Vec3(0, 0.3f, 5), Vec3(6, 0.6f, 6)); },
     1.5,
     [](KitFixture& f) {
         EXPECT_LT(f.pos().z, 2 - f.walker->radius + 0.01f);
         EXPECT_NEAR(f.feet(), 0.02f, 0.02f);
     }},
    {"SlopeOf30DegreesIsWalkedUp", [](KitFixture& f) { ramp(f, 30); }, 2.0,
     [](KitFixture& f) {
         EXPECT_GT(f.pos().z, 5);
         EXPECT_GT(f.feet(), 1.5f);
         EXPECT_TRUE(f.walker->grounded);
     }},
    {"SlopeOf60DegreesIsNot", [](KitFixture& f) { ramp(f, 60); }, 2.0,
     [](KitFixture& f) {
         EXPECT_LT(f.pos().z, 2.2f);
         EXPECT_LT(f.feet(), 0.3f);
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, Movement, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A beam whose underside is 1.2 m above the floor, across the way at z = 3.
class LowBeam : public KitFixture {
public:
    LowBeam() { box("Beam", Vec3(0, 1.4f, 3), Vec3(6, 0.4f, 0.6f)); }
};

TEST_F(LowBeam, StandingStopsAtItCrouchingPassesUnderAndStandingUpUnderItIsRefused) {
    run(0.2);
    walkForward(1.5);
    EXPECT_LT(pos().z, 2.7f - walker->radius + 0.01f) << "a standing body does not fit under";

    ASSERT_TRUE(walker->SetCrouch(true));
    run(0.5);
    EXPECT_NEAR(walker->capsuleHeight(), walker->crouchingHeight, 1e-4f);
    EXPECT_NEAR(feet(), 0.02f, 0.02f) << "crouching keeps the feet on the floor";
    engine.input().setAxis("Vertical", 1);
    for (int i = 0; i < 300 && pos().z < 3; ++i) run(kFrame);
    engine.input().setAxis("Vertical", 0);
    run(0.3);
    ASSERT_NEAR(pos().z, 3, 0.2f);

    EXPECT_FALSE(walker->SetCrouch(false)) << "no room to stand up under the beam";
    EXPECT_FALSE(walker->SetProne(false));
    run(0.5);
    EXPECT_TRUE(walker->crouched);
    EXPECT_NEAR(walker->capsuleHeight(), walker->crouchingHeight, 1e-4f);

    walkForward(1.0);
    EXPECT_GT(pos().z, 4);
    EXPECT_TRUE(walker->SetCrouch(false)) << "clear of the beam he stands up";
    run(0.5);
    EXPECT_NEAR(walker->capsuleHeight(), walker->standingHeight, 1e-4f);
    EXPECT_NEAR(feet(), 0.02f, 0.03f);
}

TEST_F(KitFixture, AFallOfThreeMetresRaisesOneLanding) {
    // A 3 m high platform the player starts on; its edge is 1.5 m ahead.
    box("Platform", Vec3(0, 1.5f, 0), Vec3(4, 3, 3));
    player->setPosition(Vec3(0, 4.02f, 0));
    int heard = 0;
    walker->onLand.addListener([&] { ++heard; });
    run(0.3);
    ASSERT_TRUE(walker->grounded);
    EXPECT_EQ(walker->landings, 0) << "being put on the platform is no landing";
    walkForward(0.6);
    run(1.5);
    EXPECT_TRUE(walker->grounded);
    EXPECT_NEAR(feet(), 0.02f, 0.03f);
    EXPECT_EQ(walker->landings, 1);
    EXPECT_EQ(heard, 1);
    EXPECT_GT(walker->landingSpeed, 6) << "about sqrt(2 g h) on impact";
    EXPECT_FLOAT_EQ(walker->fallingDistance, 0);
}

TEST_F(KitFixture, StepsDownAndJumpsLandAsTheyShould) {
    // Walking down a 30 cm step stays on the ground (no landing); a jump lands once.
    box("Step", Vec3(0, 0.15f, 0), Vec3(4, 0.3f, 3));
    player->setPosition(Vec3(0, 1.32f, 0));
    run(0.3);
    walkForward(1.0);
    EXPECT_NEAR(feet(), 0.02f, 0.03f);
    EXPECT_EQ(walker->landings, 0);

    engine.input().setButton("Jump", true);
    run(kFrame);
    engine.input().setButton("Jump", false);
    run(0.2);
    EXPECT_TRUE(walker->jumping);
    EXPECT_GT(walker->fallingDistance, -1e-6f);
    run(1.2);
    EXPECT_FALSE(walker->jumping);
    EXPECT_EQ(walker->landings, 1);
}

}  // namespace
}  // namespace heist::test
