// The animator's state machine and poses, on controllers written inline.
#include <functional>

#include "platform/core/Log.h"
#include "tests/anim/AnimTestSupport.h"

namespace heist::test {
namespace {

// Runs small YAML controllers on the fixture's body and checks states, parameters, times and poses
// after a known number of frames. animate() parses the text and puts an Animator on Root; a test
// then sets parameters, and engine.step or run lets the animator act on them and pose the parts.
// Parameter changes therefore show in the state after a step, while play() shows at once. Expected
// values are worked out from the frame count, so the step length and the clip keys belong
// together.
constexpr double kDt = 1.0 / 64;  // exact in binary, so normalised times land on round values

// Two states over one arm: Start loops x from 0 to 1 in a second; Target holds y 2 -> 3.
std::string twoStates(const std::string& transition) {
    // The text stops inside the transitions list, so the argument must be a one-line map such as
    // {from: Start, to: Target, when: Jump}. No start state is named, and the first in the list,
    // Start, is the one that runs. The two clips move the arm along different axes, so its
    // position tells which state posed it.
    return R"(
parameters:
  - {name: Mode, type: int}
  - {name: Speed, type: float}
  - {name: Crouch, type: bool}
  - {name: Jump, type: trigger}
clips:
  - name: A
    loop: true
    tracks: [{path: Arm, position: [[0, 0, 0, 0], [1, 1, 0, 0]]}]
  - name: B
    tracks: [{path: Arm, position: [[0, 0, 2, 0], [1, 0, 3, 0]]}]
layers:
  - states: [{name: Start, clip: A}, {name: Target, clip: B}]
    transitions:
      - )" +
           transition + "\n";
}

using AnimatorTest = AnimFixture;

TEST_F(AnimatorTest, TransitionsOnEveryKindOfParameter) {
    // One condition, what is done to the parameters before the frame, and whether the transition
    // must then happen.
    struct Case {
        const char* condition;
        std::function<void(Animator&)> act;
        bool fires;
    };
    // The cases that do not fire pin the edges: 0.5 is not greater than 0.5, and -1 is not less
    // than -1. "!Crouch" carries its own quotes into the YAML, where a bare ! would start a tag. A
    // trigger that is reset before the frame counts as not set.
    const Case cases[] = {
        {"Mode == 2", [](Animator& a) { a.setInteger("Mode", 2); }, true},
        {"Mode == 2", [](Animator& a) { a.setInteger("Mode", 3); }, false},
        {"Mode != 0", [](Animator& a) { a.setInteger("Mode", 1); }, true},
        {"Mode != 0", [](Animator&) {}, false},
        {"Mode > 1", [](Animator& a) { a.setInteger("Mode", 2); }, true},
        {"Mode > 1", [](Animator& a) { a.setInteger("Mode", 1); }, false},
        {"Mode < 0", [](Animator& a) { a.setInteger("Mode", -1); }, true},
        {"Mode < 0", [](Animator&) {}, false},
        {"Speed > 0.5", [](Animator& a) { a.setFloat("Speed", 0.6f); }, true},
        {"Speed > 0.5", [](Animator& a) { a.setFloat("Speed", 0.5f); }, false},
        {"Speed < -1", [](Animator& a) { a.setFloat("Speed", -1.5f); }, true},
        {"Speed < -1", [](Animator& a) { a.setFloat("Speed", -1); }, false},
        {"Crouch", [](Animator& a) { a.setBool("Crouch", true); }, true},
        {"Crouch", [](Animator& a) { a.setBool("Crouch", false); }, false},
        {"not Crouch", [](Animator&) {}, true},
        {"\"!Crouch\"", [](Animator& a) { a.setBool("Crouch", true); }, false},
        {"Jump", [](Animator& a) { a.setTrigger("Jump"); }, true},
        {"Jump",
         [](Animator& a) {
             a.setTrigger("Jump");
             a.resetTrigger("Jump");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        // With duration 0 there is no fade, so one frame is enough for currentStateName to give
        // Target.
        Animator* a = animate(twoStates(
            std::string("{from: Start, to: Target, duration: 0, when: ") + c.condition + "}"));
        c.act(*a);
        engine.step(kDt);
        EXPECT_EQ(a->currentStateName(), c.fires ? "Target" : "Start");
        // The next case puts its own Animator on the same Root. This one has to go first, or two
        // of them would pose the same arm.
        engine.destroy(a);
        engine.step(kDt);
    }
}

TEST_F(AnimatorTest, ParametersReadBackAndStartAtTheirDefaults) {
    // One state without a clip is all that the parameters need in order to load.
    Animator* a = animate(R"(
parameters:
  - {name: Mode, type: int, default: 3}
  - {name: Speed, type: float, default: 1.5}
  - {name: Crouch, type: bool, default: true}
layers: [{states: [{name: S}]}]
)");
    EXPECT_EQ(a->getInteger("Mode"), 3);
    EXPECT_FLOAT_EQ(a->getFloat("Speed"), 1.5f);
    EXPECT_TRUE(a->getBool("Crouch"));
    // The new values read back at once; no frame runs between setting and getting.
    a->setInteger("Mode", -7);
    a->setFloat("Speed", 0.25f);
    a->setBool("Crouch", false);
    EXPECT_EQ(a->getInteger("Mode"), -7);
    EXPECT_FLOAT_EQ(a->getFloat("Speed"), 0.25f);
    EXPECT_FALSE(a->getBool("Crouch"));
}

TEST_F(AnimatorTest, ATriggerIsConsumedByTheTransitionThatUsesItAndWaitsUntilThen) {
    Animator* a = animate(R"(
parameters: [{name: Jump, type: trigger}]
layers:
  - states: [{name: Warmup}, {name: S1}, {name: S2}, {name: S3}]
    transitions:
      - {from: Warmup, to: S1, exitTime: 1, duration: 0}
      - {from: S1, to: S2, when: Jump, duration: 0}
      - {from: S2, to: S3, when: Jump, duration: 0}
)");
    a->setTrigger("Jump");  // Warmup does not use it: it stays set for S1
    run(0.5, kDt);
    EXPECT_EQ(a->currentStateName(), "Warmup");
    // 64 frames in all bring the normalised time to exactly 1, the exit time. Jump is still set,
    // yet the state is S1 and not S2: a frame takes one transition, and the next one follows in
    // the next frame.
    run(0.5, kDt);  // Warmup (an empty state, one second) ends
    EXPECT_EQ(a->currentStateName(), "S1");
    engine.step(kDt);
    EXPECT_EQ(a->currentStateName(), "S2");
    run(0.5, kDt);  // consumed by S1 -> S2: S2 -> S3 does not fire
    EXPECT_EQ(a->currentStateName(), "S2");
    // S2 to S3 needs a trigger of its own, which shows that the earlier wait was for the trigger
    // and not for time.
    a->setTrigger("Jump");
    engine.step(kDt);
    EXPECT_EQ(a->currentStateName(), "S3");
}

TEST_F(AnimatorTest, ExitTimeBelowOneWaitsForTheNextLoopToPassIt) {
    Animator* a =
        animate(twoStates("{from: Start, to: Target, exitTime: 0.5, duration: 0, when: Crouch}"));
    // 40 frames, normalised time 0.625: the exit point at 0.5 went by while Crouch was still
    // false.
    run(0.625, kDt);
    a->setBool("Crouch", true);  // too late for this loop's 0.5
    run(0.75, kDt);              // normalised time 1.375
    EXPECT_EQ(a->currentStateName(), "Start");
    // An exit time below 1 comes round once in each loop, here at 0.5 and then 1.5. Eight more
    // frames take 1.375 to exactly 1.5, and the transition fires there.
    run(0.125, kDt);  // passes 1.5
    EXPECT_EQ(a->currentStateName(), "Target");
}

TEST_F(AnimatorTest, ExitTimeOfOneOrMoreHoldsFromThenOn) {
    Animator* a =
        animate(twoStates("{from: Start, to: Target, exitTime: 1, duration: 0, when: Crouch}"));
    // 144 frames, well past the exit time, with Crouch false all along: reaching the time does not
    // fire a transition whose condition fails.
    run(2.25, kDt);
    EXPECT_EQ(a->currentStateName(), "Start");
    a->setBool("Crouch", true);
    // From 1 on the exit time stays met, so the very next frame fires, at about 2.27, without
    // waiting for the loop to end at 3.
    engine.step(kDt);
    EXPECT_EQ(a->currentStateName(), "Target");
}

TEST_F(AnimatorTest, NormalisedTimeCountsLoopsAndHoldsTheLastPoseOfANonLoopingClip) {
    Animator* a = animate(twoStates("{from: Start, to: Target, duration: 0, when: Jump}"));
    run(2.25, kDt);
    // The whole part counts finished loops and the fraction is the place in the present one: 2.25
    // is two loops and a quarter.
    EXPECT_FLOAT_EQ(a->normalizedTime(), 2.25f);
    EXPECT_NEAR(arm->localPosition().x, 0.25f, 1e-5);  // wrapped: a quarter into the third loop

    a->setTrigger("Jump");
    // The frame that fires an instant transition leaves Target at time 0, which is why the 2.5 s
    // below give exactly 2.5.
    engine.step(kDt);
    EXPECT_EQ(a->currentStateName(), "Target");
    run(2.5, kDt);
    EXPECT_FLOAT_EQ(a->normalizedTime(), 2.5f);      // grows past 1 ...
    EXPECT_NEAR(arm->localPosition().y, 3.f, 1e-5);  // ... on the clip's last pose
    EXPECT_EQ(a->normalizedTime(1), 0.f);            // no such layer
    EXPECT_EQ(a->currentStateName(3), "");
}

TEST_F(AnimatorTest, StateAndAnimatorSpeedsScaleTime) {
    Animator* a = animate(R"(
clips: [{name: A, loop: true, tracks: [{path: Arm, position: [[0, 0, 0, 0], [2, 2, 0, 0]]}]}]
layers: [{states: [{name: S, clip: A, speed: 4}]}]
)");
    a->speed = 0.5f;
    run(0.5, kDt);  // 0.5 s x 4 x 0.5 = 1 s into a 2 s clip
    // Normalised time is a share of the clip's length, not seconds: 1 s of 2 s is 0.5. The arm's x
    // runs from 0 to 2 over the clip, so it stands at 1.
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0.5f);
    EXPECT_NEAR(arm->localPosition().x, 1.f, 1e-5);
}

TEST_F(AnimatorTest, CrossFadeBlendsFromTheSourceToTheTargetPose) {
    // Each clip has a single key, so neither pose moves by itself. The arm's x goes from 0 to 1
    // with the fade and so equals the blend weight, and the turn about y is 90 times that.
    Animator* a = animate(R"(
parameters: [{name: Go, type: trigger}]
clips:
  - {name: Here, tracks: [{path: Arm, position: [[0, 0, 0, 0]], rotation: [[0, 0, 0, 0]]}]}
  - {name: There, tracks: [{path: Arm, position: [[0, 1, 0, 0]], rotation: [[0, 0, 90, 0]]}]}
layers:
  - states: [{name: A, clip: Here}, {name: B, clip: There}]
    transitions: [{from: A, to: B, when: Go, duration: 0.5}]
)");
    // Lets A pose the arm for a frame before the fade begins.
    engine.step(kDt);
    a->setTrigger("Go");
    // 16 frames: the first fires the transition and the other 15 advance the fade. The weight is
    // 15/64 / 0.5 = 0.469, so x is about 0.469 and the turn about 42 degrees.
    run(0.25, kDt);
    EXPECT_TRUE(a->inTransition());
    EXPECT_EQ(a->currentStateName(), "A");  // the source, until the fade ends
    EXPECT_EQ(a->nextStateName(), "B");
    // One frame of the fade's 0.25 s went on the frame that fired it.
    const float w = static_cast<float>((0.25 - kDt) / 0.5);
    EXPECT_NEAR(arm->localPosition().x, w, 1e-4);
    EXPECT_NEAR(eulerDegreesFromQuat(arm->localRotation()).y, 90 * w, 0.05);
    // 17 more frames make 32 frames of fade, exactly the 0.5 s duration. Without the extra kDt the
    // fade would end one frame short.
    run(0.25 + kDt, kDt);
    EXPECT_FALSE(a->inTransition());
    EXPECT_EQ(a->currentStateName(), "B");
    EXPECT_NEAR(arm->localPosition().x, 1.f, 1e-5);
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesTimePoseAndExitTimes) {
    Animator* a = animate(twoStates("{from: Start, to: Target, exitTime: 1, duration: 0}"));
    run(0.5, kDt);
    engine.setTimeScale(0);
    const Vec3 before = arm->localPosition();
    // 192 frames still run, but none of them adds time. At normal scale the exit time of 1 would
    // have been passed long before.
    run(3, kDt);
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0.5f);
    EXPECT_EQ(a->currentStateName(), "Start");
    EXPECT_EQ(arm->localPosition(), before);
    engine.setTimeScale(1);
    // The 32 frames before the pause and these 32 make 64, so normalised time reaches 1 as if the
    // pause had not been.
    run(0.5, kDt);
    EXPECT_EQ(a->currentStateName(), "Target");
}

TEST_F(AnimatorTest, PlayJumpsToAStateByNameFromCodeAndFromACall) {
    Animator* a = animate(twoStates("{from: Start, to: Target, when: Jump}"));
    // The arguments are state, layer and normalised start time. The jump needs no frame: the state
    // and time can be read straight after the call.
    EXPECT_TRUE(a->play("Target", 0, 0.5f));
    EXPECT_EQ(a->currentStateName(), "Target");
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0.5f);
    engine.step(kDt);
    // Halfway through B the arm is at y 2.5. It rises one unit a second, so the frame just run
    // adds kDt.
    EXPECT_NEAR(arm->localPosition().y, 2.5f + kDt, 1e-5);

    // The message names a state and nothing else, and the state then starts from time 0.
    EXPECT_EQ(root->sendMessage("Play", std::string("Start")), 1);
    EXPECT_EQ(a->currentStateName(), "Start");
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0.f);

    LogCapture log;
    // A failed play returns false and leaves the running state alone. This controller has layer 0
    // and no other, so layer 1 fails even with a good state name.
    EXPECT_FALSE(a->play("Nowhere"));
    EXPECT_FALSE(a->play("Start", 1));
    EXPECT_EQ(a->currentStateName(), "Start");
    EXPECT_TRUE(log.contains("no state 'Nowhere'"));
    EXPECT_TRUE(log.contains("no layer 1"));
}

TEST_F(AnimatorTest, UnknownOrMistypedParametersWarnOncePerNameAndChangeNothing) {
    Animator* a = animate(twoStates("{from: Start, to: Target, when: Mode == 1, duration: 0}"));
    LogCapture log;
    a->setInteger("Moed", 1);
    a->setInteger("Moed", 2);
    EXPECT_EQ(a->getInteger("Moed"), 0);
    a->setTrigger("Mode");  // an int, not a trigger
    // If the float were converted and stored, Mode == 1 would hold and the next frame would go to
    // Target. A setter of the wrong type must leave the value as it is.
    a->setFloat("Mode", 1);
    engine.step(kDt);
    EXPECT_EQ(a->currentStateName(), "Start");
    // Two sets and one get used the wrong name, and together they log it once. The wrong setters
    // below are counted under their own call names.
    EXPECT_EQ(log.count("no parameter 'Moed'"), 1);
    EXPECT_EQ(log.count("setTrigger 'Mode'"), 1);
    EXPECT_EQ(log.count("setFloat 'Mode'"), 1);
    for (const auto& l : log.lines()) EXPECT_EQ(l.level, LogLevel::Warning) << l.text;

    // A second animator on the same file does not repeat the warning.
    auto* b = leg->addComponent<Animator>();
    // Both animators hold the same parsed file, and the capture from above is still running, so
    // the count stays at 1 if the warning is remembered with the file and not with the animator.
    b->setControllerFile(a->sharedControllerFile());
    b->setInteger("Moed", 1);
    EXPECT_EQ(log.count("no parameter 'Moed'"), 1);
}

TEST_F(AnimatorTest, AfterEveryFrameCallsSeeThisFramesPose) {
    // Records the arm's x in both callbacks. The start value of -1 lies outside the clip's range
    // of 0 to 1, so a callback that does not run cannot pass by chance.
    struct Probe : ScriptComponent {
        SceneObject* arm = nullptr;
        float inUpdate = -1, inLate = -1;
        void onUpdate() override { inUpdate = arm->localPosition().x; }
        void onLateUpdate() override { inLate = arm->localPosition().x; }
    };
    animate(twoStates("{from: Start, to: Target, when: Jump}"));
    auto* p = root->addComponent<Probe>();
    p->arm = arm;
    run(0.25, kDt);
    // The pose is written after onUpdate and before onLateUpdate. On the 16th frame the late call
    // sees 16/64 = 0.25, while the update call still sees the frame before, 15/64.
    EXPECT_NEAR(p->inLate, 0.25f, 1e-5);
    EXPECT_NEAR(p->inUpdate, 0.25f - kDt, 1e-5);
}

TEST_F(AnimatorTest, ChannelsTheCurrentClipLeavesOutReturnToTheRestPose) {
    // Set before the Animator is added, so these values, and not zeros, are the rest pose that it
    // goes back to.
    arm->setLocalPosition({5, 5, 5});
    leg->setLocalRotation(quatFromEulerDegrees({0, 30, 0}));
    Animator* a = animate(R"(
parameters: [{name: Go, type: trigger}]
clips:
  - {name: Reach, tracks: [{path: Arm, position: [[0, 0, 1, 0]]}]}
  - {name: Kick, tracks: [{path: Leg, rotation: [[0, 45, 0, 0]]}]}
layers:
  - states: [{name: A, clip: Reach}, {name: B, clip: Kick}]
    transitions: [{from: A, to: B, when: Go, duration: 0}]
)");
    engine.step(kDt);
    // An absolute key replaces the rest position: the result is (0, 1, 0), not (5, 6, 5).
    EXPECT_EQ(arm->localPosition(), Vec3(0, 1, 0));
    EXPECT_NEAR(eulerDegreesFromQuat(leg->localRotation()).y, 30, 1e-3);  // Kick's leg at rest
    a->setTrigger("Go");
    engine.step(kDt);
    // Kick has no track for the arm, which goes back to its rest position instead of staying where
    // Reach left it.
    EXPECT_EQ(arm->localPosition(), Vec3(5, 5, 5));
    EXPECT_NEAR(eulerDegreesFromQuat(leg->localRotation()).x, 45, 1e-3);
}

TEST_F(AnimatorTest, RelativeTracksAddToTheRestPoseAndFindPartsByName) {
    // The rest pose that the relative keys add to: y is -1 + 0.5 = -0.5 after the frame.
    hand->setLocalPosition({0, -1, 0});
    hand->setLocalRotation(quatFromEulerDegrees({0, 90, 0}));
    animate(R"(
clips:
  - name: Wave
    relative: true
    tracks:
      - path: Body/Hand          # no Body here: the part named Hand is found under Arm
        position: [[0, 0, 0.5, 0]]
        rotation: [[0, 0, 0, 20]]
layers: [{states: [{name: S, clip: Wave}]}]
)");
    engine.step(kDt);
    EXPECT_NEAR(hand->localPosition().y, -0.5f, 1e-6);
    // The rest rotation stands on the left, so the key turns the hand about its own axes after the
    // rest pose. Swapping the factors gives another rotation.
    const Quat expected = quatFromEulerDegrees({0, 90, 0}) * quatFromEulerDegrees({0, 0, 20});
    // q and -q are the same rotation, so the sign of the dot product is dropped; 1 means equal.
    EXPECT_NEAR(std::abs(glm::dot(hand->localRotation(), expected)), 1.f, 1e-5);
}

TEST_F(AnimatorTest, ALaterLayerOverridesWhatItAnimatesByItsWeight) {
    animate(R"(
clips:
  - {name: Walk, tracks: [{path: Arm, position: [[0, 1, 0, 0]]}, {path: Leg, position: [[0, 0, 7, 0]]}]}
  - {name: Wave, tracks: [{path: Arm, position: [[0, 3, 0, 0]]}]}
layers:
  - {name: Base, states: [{name: W, clip: Walk}]}
  - {name: Arms, weight: 0.5, states: [{name: V, clip: Wave}]}
)");
    engine.step(kDt);
    // The second layer goes half of the way from Walk's 1 to Wave's 3, which is 2. Wave has no
    // track for the leg, so the weight does not touch it and its y stays at 7.
    EXPECT_NEAR(arm->localPosition().x, 2.f, 1e-6);
    EXPECT_EQ(leg->localPosition(), Vec3(0, 7, 0));
}

// One float and one Vec3: the two kinds of field that a track can animate.
struct FieldProbe : ScriptComponent {
    float amount = 0;
    Vec3 offset{0};
    static void reflect(TypeBuilder<FieldProbe>& t) {
        t.field("amount", &FieldProbe::amount).field("offset", &FieldProbe::offset);
    }
};

TEST_F(AnimatorTest, FieldTracksWriteComponentFieldsAndRestAtZero) {
    // Needed before animate(): the reader looks up the component and its field by name and reports
    // an unknown type as a fault.
    TypeRegistry::global().add<FieldProbe>("FieldProbe");
    auto* probe = arm->addComponent<FieldProbe>();
    // A float field takes rows of [time, value], a Vec3 field rows of [time, x, y, z]. Off has no
    // clip, so nothing animates the fields once it runs.
    Animator* a = animate(R"(
parameters: [{name: Stop, type: trigger}]
clips:
  - name: Pulse
    tracks:
      - {path: Arm, component: FieldProbe, field: amount, keys: [[0, 0], [1, 10]]}
      - {path: Arm, component: FieldProbe, field: offset, keys: [[0, 0, 0, 0], [1, 2, 4, 6]]}
layers:
  - states: [{name: On, clip: Pulse}, {name: Off}]
    transitions: [{from: On, to: Off, when: Stop, duration: 0}]
)");
    run(0.5, kDt);
    // Half a second is half of each track: 10 x 0.5 = 5, and z is 6 x 0.5 = 3.
    EXPECT_NEAR(probe->amount, 5.f, 1e-4);
    EXPECT_NEAR(probe->offset.z, 3.f, 1e-4);
    a->setTrigger("Stop");
    engine.step(kDt);
    // With no track running, the fields go to exactly zero rather than keep the last 5 and 3.
    EXPECT_EQ(probe->amount, 0.f);
    EXPECT_EQ(probe->offset, Vec3(0));
}

TEST_F(AnimatorTest, DestroyedPartsAndDisabledAnimatorsAreLeftAlone) {
    Animator* a = animate(twoStates("{from: Start, to: Target, when: Jump}"));
    run(0.25, kDt);
    a->setEnabled(false);
    const Vec3 held = arm->localPosition();
    run(0.25, kDt);
    EXPECT_EQ(arm->localPosition(), held);
    // The time stood still along with the pose. After enabling, it goes on from 0.25 to 0.5 and
    // does not make up for the frames in between.
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0.25f);
    a->setEnabled(true);
    run(0.25, kDt);
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0.5f);
    // From here on the arm pointer must not be used; the checks read the animator, whose time
    // keeps running without the part.
    engine.destroy(arm);
    run(0.25, kDt);  // the arm is gone: nothing to pose, nothing breaks
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0.75f);
}

}  // namespace
}  // namespace heist::test
