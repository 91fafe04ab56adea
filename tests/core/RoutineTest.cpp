/*
 * Checks when routines start, resume and end, using fixed steps of 1/60 s so that each wait can be
 * counted in frames. Host's routines write the frame number into a log as they resume, and the
 * tests compare it with the frame worked out from the wait. A routine runs up to its first wait
 * inside startRoutine and goes on during later engine steps. Stopping, deactivating or destroying
 * the host ends its routines, which liveCount confirms.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/RoutineScheduler.h"

namespace heist::test {
namespace {

constexpr double kFrame = 1.0 / 60;

class Host : public ScriptComponent {
public:
    std::vector<std::string> log;
    int counter = 0;
    bool flag = false;

    // Logs before its first wait as well, so a test can see that the starting call has already run
    // this part.
    Routine waitsGame(double s) {
        log.push_back("start");
        co_await waitGame(s);
        log.push_back("game@" + std::to_string(engine().time().frame));
    }
    Routine waitsReal(double s) {
        co_await waitReal(s);
        log.push_back("real@" + std::to_string(engine().time().frame));
    }
    // Counts before it waits: the counter is 1 right after the start and grows by one with each
    // frame.
    Routine ticks() {
        for (;;) {
            ++counter;
            co_await nextFrame();
        }
    }
    Routine untilFlag() {
        // The condition captures this, so the component must live as long as the routine waits.
        co_await waitUntil([this] { return flag; });
        log.push_back("flag@" + std::to_string(engine().time().frame));
    }
    Routine parent() {
        RoutineHandle child = startRoutine(waitsGame(0.1));
        co_await waitRoutine(child);
        log.push_back("child done@" + std::to_string(engine().time().frame));
    }
    Routine stopsItself() {
        log.push_back("a");
        // Stopping from inside does not cut the running step short. It goes on to the next
        // co_await and is not resumed after it.
        stopRoutine("self");
        co_await nextFrame();
        log.push_back("never");
    }
    void Ping() { log.push_back("ping@" + std::to_string(engine().time().frame)); }
    static void reflect(TypeBuilder<Host>& t) { t.op("Ping", &Host::Ping); }
};

struct Routines : ::testing::Test {
    static void SetUpTestSuite() { TypeRegistry::global().add<Host>("RoutineHost"); }
    Engine engine;
    // Built from engine, so it must stay declared after it: members are initialised in the order
    // of declaration.
    Host* host = engine.createObject("H")->addComponent<Host>();
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(kFrame);
    }
};

TEST_F(Routines, FirstStepRunsInsideTheStartingCall) {
    host->startRoutine(host->waitsGame(1));
    EXPECT_EQ(host->log, std::vector<std::string>{"start"});
}

TEST_F(Routines, GameWaitResumesOnTheFrameByWhichTheTimeHasPassed) {
    frames(1);  // frame 1: game time 1/60
    host->startRoutine(host->waitsGame(0.5));
    frames(30);  // 0.5 s later is frame 31
    ASSERT_EQ(host->log.size(), 2u);
    // 0.5 s is 30 frames of 1/60, and the wait began on frame 1, so it ends on frame 31.
    EXPECT_EQ(host->log[1], "game@31");
}

TEST_F(Routines, ZeroSecondWaitStillWaitsAFrame) {
    frames(1);
    host->startRoutine(host->waitsGame(0));
    EXPECT_EQ(host->log.size(), 1u);
    frames(1);
    EXPECT_EQ(host->log.back(), "game@2");
}

TEST_F(Routines, TimeScaleZeroHoldsGameWaitsButNotRealWaits) {
    frames(1);
    host->startRoutine(host->waitsGame(0.1));
    host->startRoutine(host->waitsReal(0.1));
    engine.setTimeScale(0);
    frames(30);
    // The real wait of 0.1 s is six frames from frame 1, so it ends on frame 7 even at scale 0.
    // The game wait has not moved.
    EXPECT_EQ(host->log, (std::vector<std::string>{"start", "real@7"}));
    engine.setTimeScale(1);
    frames(6);
    // The pause ended on frame 31, and the six frames of game time still owed lead to 37.
    EXPECT_EQ(host->log.back(), "game@37");
}

TEST_F(Routines, NextFrameConditionAndWaitOnAnotherRoutine) {
    host->startRoutine(host->ticks());
    EXPECT_EQ(host->counter, 1);
    frames(3);
    EXPECT_EQ(host->counter, 4);

    host->startRoutine(host->untilFlag());
    frames(2);
    host->flag = true;
    frames(1);
    // Three frames and then two more pass with the flag unset. It is set between frames, and the
    // condition is met on the next one, frame 6.
    EXPECT_EQ(host->log.back(), "flag@6");

    host->startRoutine(host->parent());
    frames(6);
    // The child's 0.1 s takes six frames from frame 6. The parent resumes in the same frame in
    // which the child ends, not one later.
    EXPECT_EQ(host->log.back(), "child done@12");
}

TEST_F(Routines, StopByNameByDeactivationAndFromInside) {
    host->startRoutine(host->ticks(), "tick");
    host->stopRoutine("tick");
    frames(2);
    EXPECT_EQ(host->counter, 1);

    host->startRoutine(host->ticks(), "tick");
    host->setEnabled(false);
    frames(1);
    // One count from the stopped routine, one from the new start and one from the frame run while
    // disabled make 3.
    EXPECT_EQ(host->counter, 3) << "disabling the component alone does not stop its routines";
    host->object().setActive(false);
    frames(2);
    EXPECT_EQ(host->counter, 3) << "deactivating the object does";
    // Deactivation ends the routine for good rather than pausing it, so nothing is left to resume
    // when the object is activated again.
    EXPECT_EQ(engine.routines().liveCount(), 0u);

    host->object().setActive(true);
    host->startRoutine(host->stopsItself(), "self");
    frames(2);
    EXPECT_EQ(host->log, std::vector<std::string>{"a"});
    EXPECT_EQ(engine.routines().liveCount(), 0u);
}

TEST_F(Routines, DestroyingTheObjectEndsItsRoutines) {
    host->startRoutine(host->ticks());
    engine.destroy(&host->object());
    frames(2);
    EXPECT_EQ(engine.routines().liveCount(), 0u);
}

TEST_F(Routines, StartOnAnInactiveObjectDoesNothing) {
    host->object().setActive(false);
    RoutineHandle h = host->startRoutine(host->ticks());
    // The handle is empty and the counter still 0: not even the part before the first wait has
    // run.
    EXPECT_FALSE(h);
    EXPECT_EQ(host->counter, 0);
}

TEST_F(Routines, DelayedCallByNameRunsInGameTime) {
    frames(1);
    host->invokeLater("Ping", 0.25);
    engine.setTimeScale(0);
    frames(20);
    EXPECT_TRUE(host->log.empty());
    engine.setTimeScale(1);
    frames(15);
    // The call was made on frame 1 and 20 frames passed at scale 0, up to frame 21. 0.25 s of game
    // time is 15 more, which gives 36.
    EXPECT_EQ(host->log, std::vector<std::string>{"ping@36"});
    host->invokeLater("Ping", 0.1);
    host->cancelInvoke("Ping");
    frames(10);
    EXPECT_EQ(host->log.size(), 1u);
}

TEST_F(Routines, AnExceptionEndsOnlyThatRoutine) {
    struct Bad : ScriptComponent {
        Routine boom() {
            // Waiting first moves the throw out of startRoutine and into an engine step, where the
            // scheduler has to deal with it.
            co_await nextFrame();
            throw std::runtime_error("bad step");
        }
    };
    LogCapture log;
    auto* b = engine.createObject("B")->addComponent<Bad>();
    b->startRoutine(b->boom());
    host->startRoutine(host->ticks());
    frames(2);
    EXPECT_TRUE(log.contains("bad step"));
    // One count at the start and one in each of the two frames: the other routine's exception cost
    // this one nothing.
    EXPECT_EQ(host->counter, 3);
    EXPECT_EQ(engine.routines().liveCount(), 1u);
}

}  // namespace
}  // namespace heist::test
