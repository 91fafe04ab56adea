// The reporter inside a running game: notify, exceptions that escape components, the hang
// watchdog, named stacks, and the fatal error tier.
#include <gtest/gtest.h>

#include <stdexcept>

#include "CrashTestSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/EventHook.h"
#include "platform/core/Fatal.h"
#include "platform/core/Log.h"
#include "platform/core/MainLoopPulse.h"
#include "platform/core/Registry.h"
#include "platform/core/UnhandledException.h"
#include "platform/crash/CrashFacts.h"
#include "platform/crash/Symbolizer.h"

namespace heist {
namespace {

/// Throws whatever `thrower` throws from every frame, then counts its frames.
struct Thrower : ScriptComponent {
    std::function<void(int frame)> thrower;
    // Raised before the call, so the first frame passes 1 and a throw does not lose the count.
    int frames = 0;
    void onUpdate() override { thrower(++frames); }
};
/// Runs after the thrower in the same list: the frame goes on past a failure.
struct Counter : ScriptComponent {
    // Tests add this component after the throwing one on the same object, so a count equal to the
    // number of steps proves that no failure cut a frame short.
    int frames = 0;
    void onUpdate() override { ++frames; }
};

/// Throws a number from the one call of the engine's that `at` names.
struct Site : ScriptComponent {
    // Set it before the first step, because onFirstFrame reads it. "message" matches none of the
    // branches: that case makes the object throw from outside, through sendMessage.
    std::string at;
    void onFirstFrame() override {
        if (at == "first frame") throw 1;
        if (at == "routine") startRoutine(failing());
        // Boom is looked up by name. The delay of 0.01 s is shorter than one 1/60 s frame, so the
        // call falls due well within the three frames the test runs.
        if (at == "delayed call") invokeLater("Boom", 0.01);
    }
    void onUpdate() override {
        if (at == "update") throw 2;
    }
    void onLateUpdate() override {
        if (at == "late update") throw 3;
    }
    void Boom() { throw 4; }
    Routine failing() {
        // Suspends first, so the throw happens when the engine resumes the routine in a later
        // frame. Throwing before this line would test the start of a routine instead.
        co_await nextFrame();
        throw 5;
    }
    // Makes Boom reachable by name for both the delayed call and sendMessage.
    static void reflect(TypeBuilder<Site>& t) { t.op("Boom", &Site::Boom); }
};

struct Reporter : test::ReporterTest {
    Engine engine;
    LogCapture log;
    // Registers the component types before any test body adds them to an object. The expected log
    // lines below use these same names.
    Reporter() {
        TypeRegistry::global().add<Thrower>("Thrower");
        TypeRegistry::global().add<Counter>("Counter");
        TypeRegistry::global().add<Site>("Site");
    }
};

TEST_F(Reporter, NotifySendsWhatTheCallbackAllows) {
    struct Case {
        const char* name;
        NotifyCallback callback;
        // Serves as the expected number of reports and, compared with 1, as the expected return
        // value of notify.
        int reports;
        const char* context;
    };
    const Case cases[] = {
        {"context set, sent",
         [](CrashEvent& e) {
             e.context = "NotifyClicked";
             return true;
         },
         1, "NotifyClicked"},
        {"refused", [](CrashEvent&) { return false; }, 0, ""},
        {"no callback", {}, 1, ""},
    };
    for (const Case& c : cases) {
        // The cases share one crash directory, so each starts by emptying it and can then count
        // from zero.
        crash::clearReports(crashDir);
        bool seen = false;
        NotifyCallback cb = c.callback;
        // An empty callback must stay empty. Wrapping it as well would turn the "no callback" case
        // into one with a callback, and calling the empty inner function would throw
        // std::bad_function_call.
        if (cb)
            cb = [&, inner = c.callback](CrashEvent& e) {
                seen = true;
                EXPECT_EQ(e.exceptionType, "std::invalid_argument");
                EXPECT_EQ(e.message, "handled, but worth knowing");
                return inner(e);
            };
        bool sent = CrashReporter::instance().notify(
            std::invalid_argument("handled, but worth knowing"), cb);
        EXPECT_EQ(sent, c.reports == 1) << c.name;
        // The callback must have run exactly in those cases that supply one, including the case
        // where it refuses.
        EXPECT_EQ(seen, static_cast<bool>(c.callback)) << c.name;
        auto all = reports();
        ASSERT_EQ(static_cast<int>(all.size()), c.reports) << c.name;
        // A refused notification leaves the list empty, so there is no element 0 to read.
        if (c.reports == 0) continue;
        EXPECT_EQ(all[0].kind, "handled exception") << c.name;
        EXPECT_EQ(all[0].context, c.context) << c.name;
        EXPECT_EQ(all[0].exceptionType, "std::invalid_argument") << c.name;
        EXPECT_FALSE(all[0].closedGame) << c.name;
    }
}

// Neither derives from std::exception nor is a string, so the reporter has no text to take from it
// and must describe it by its type name alone.
struct Custom {
    int code = 7;
};

TEST_F(Reporter, AnyExceptionThatEscapesAComponentIsLoggedAndReportedOnceAndTheFrameGoesOn) {
    struct Case {
        const char* name;
        std::function<void(int)> thrower;
        const char* described;  // in the log line and the report
        const char* type;
    };
    // Exceptions and strings are described by their own text, other values as "exception of type"
    // plus the type. The names are demangled, and the long one for std::string is the libstdc++
    // spelling, so a different standard library would need different text here.
    const Case cases[] = {
        {"std::exception", [](int) { throw std::runtime_error("the vault jammed"); },
         "the vault jammed", "std::runtime_error"},
        {"string", [](int) { throw std::string("a thrown string"); }, "a thrown string",
         "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >"},
        {"C string", [](int) { throw "a thrown C string"; }, "a thrown C string", "char const*"},
        {"int", [](int) { throw 42; }, "exception of type int", "int"},
        {"class of its own", [](int) { throw Custom{}; },
         "exception of type heist::(anonymous namespace)::Custom",
         "heist::(anonymous namespace)::Custom"},
    };
    for (const Case& c : cases) {
        crash::clearReports(crashDir);
        log.clear();
        // The case name is part of the object name and therefore of the failure's `where`, so two
        // cases cannot be mistaken for repeats of the same failure.
        SceneObject* o = engine.createObject(std::string("Bad ") + c.name);
        o->addComponent<Thrower>()->thrower = c.thrower;
        Counter* after = o->addComponent<Counter>();
        // Five steps make the component throw five times. The checks below expect five log lines
        // but one report, since repeats of a known failure are logged and not reported again.
        for (int i = 0; i < 5; ++i) engine.step(1.0 / 60);

        EXPECT_EQ(after->frames, 5) << c.name << ": later components still run every frame";
        std::string line = "update of Thrower on Bad " + std::string(c.name) + ": " + c.described;
        EXPECT_EQ(log.count(line), 5) << c.name << ": one line per failure";
        auto all = reports();
        ASSERT_EQ(all.size(), 1u) << c.name << ": the same failure is reported once";
        EXPECT_EQ(all[0].kind, "unhandled exception");
        EXPECT_EQ(all[0].where, "update of Thrower on Bad " + std::string(c.name));
        EXPECT_EQ(all[0].message, c.described);
        EXPECT_EQ(all[0].exceptionType, c.type);
        EXPECT_FALSE(all[0].closedGame);
        engine.destroy(o);
        // Gives the engine a frame to finish dropping the object. Anything logged or reported in
        // that frame is cleared at the top of the next case.
        engine.step(1.0 / 60);
    }
}

TEST_F(Reporter, EveryCallIntoAComponentCatchesWhateverItThrows) {
    struct Case {
        const char* at;
        const char* line;  // the exception-level log line
    };
    const Case cases[] = {
        {"first frame", "first frame of Site on Obj: exception of type int"},
        {"update", "update of Site on Obj: exception of type int"},
        {"late update", "late update of Site on Obj: exception of type int"},
        {"message", "message 'Boom' to Obj: exception of type int"},
        {"delayed call", "delayed call Site.Boom: exception of type int"},
        {"routine", "routine stopped by an exception: exception of type int"},
    };
    for (const Case& c : cases) {
        crash::clearReports(crashDir);
        log.clear();
        SceneObject* o = engine.createObject("Obj");
        o->addComponent<Site>()->at = c.at;
        // Added after the Site component, so it runs later in each frame and misses a count if an
        // exception stops the update pass.
        Counter* after = o->addComponent<Counter>();
        for (int i = 0; i < 3; ++i) engine.step(1.0 / 60);  // an escape here fails the test
        // Sent from the test itself, outside any frame, so sendMessage has to catch the exception
        // without help from the frame loop.
        if (std::string(c.at) == "message") o->sendMessage("Boom");
        EXPECT_TRUE(log.contains(c.line)) << c.at;
        EXPECT_EQ(after->frames, 3) << c.at;
        auto all = reports();
        // Also holds for "update" and "late update", which throw in all three frames: the repeats
        // add no further reports.
        ASSERT_EQ(all.size(), 1u) << c.at;
        EXPECT_EQ(all[0].exceptionType, "int") << c.at;
        engine.destroy(o);
        engine.step(1.0 / 60);
    }
}

TEST_F(Reporter, HookListenersAreCaughtAndReportedLikeComponents) {
    EventHook hook;
    int later = 0;
    // The throwing listener is added first, so the second one runs only if invoke catches the
    // exception and carries on through its list.
    hook.addListener([] { throw 3.5; });
    hook.addListener([&] { ++later; });
    hook.invoke();
    EXPECT_EQ(later, 1);
    EXPECT_TRUE(log.contains("hook listener: exception of type double"));
    auto all = reports();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].where, "hook listener");
}

TEST_F(Reporter, AFloodOfDifferentFailuresStopsBeingReportedAfterTen) {
    SceneObject* o = engine.createObject("Flood");
    // Each message carries the frame number, so no two failures are alike and the once-per-failure
    // rule cannot merge them. Fifteen steps then give ten reports, a single notice that further
    // ones are only logged, and fifteen log lines.
    o->addComponent<Thrower>()->thrower = [](int frame) {
        throw std::runtime_error("failure number " + std::to_string(frame));
    };
    for (int i = 0; i < 15; ++i) engine.step(1.0 / 60);
    EXPECT_EQ(reports().size(), 10u);
    EXPECT_EQ(log.count("further ones are only logged"), 1);
    EXPECT_EQ(log.count("update of Thrower on Flood: failure number"), 15);
}

TEST_F(Reporter, AStuckMainLoopIsReportedOncePerHangAndNeverWhilePaused) {
    // One second in nanoseconds, the unit of the MainLoopPulse times.
    constexpr std::int64_t s = 1'000'000'000;
    struct Step {
        const char* what;
        bool frame;          // a frame finishes now
        std::int64_t after;  // then the watchdog looks this much later
        bool minimised, modal;
        bool reported;
    };
    // The order matters, since each step builds on the one before. 4.9 s passes and 5.1 s does
    // not, which places the limit between them. The third step finishes no frame, so it is still
    // the hang already reported. The last one finishes a frame first, which makes its 6 s a new
    // hang.
    const Step steps[] = {
        {"stuck for 4.9 s", true, 4'900'000'000, false, false, false},
        {"stuck for 5.1 s", true, 5'100'000'000, false, false, true},
        {"the same hang, later", false, 9 * s, false, false, false},
        {"minimised for a minute", true, 60 * s, true, false, false},
        {"in a modal wait", true, 60 * s, false, true, false},
        {"a new hang", true, 6 * s, false, false, true},
    };
    // Forgets any frame an earlier test has recorded, so the check below starts with nothing to
    // measure from, even a minute ahead.
    MainLoopPulse::loopEnded();
    EXPECT_FALSE(CrashReporter::instance().checkForHang(MainLoopPulse::nowNs() + 60 * s))
        << "no frame yet: nothing to watch";
    for (const Step& st : steps) {
        if (st.frame) MainLoopPulse::frameDone(engine);
        MainLoopPulse::setMinimised(st.minimised);
        // The modal wait lasts as long as the ModalWait object. The optional creates it just for
        // the step that needs it and ends it with the loop body.
        std::optional<ModalWait> modal;
        if (st.modal) modal.emplace();
        std::size_t before = reports().size();
        // The time is passed in, counted from the last finished frame, so the test covers minutes
        // of waiting without sleeping and its limits do not depend on the machine's speed.
        bool wrote =
            CrashReporter::instance().checkForHang(MainLoopPulse::lastFrameNs() + st.after);
        EXPECT_EQ(wrote, st.reported) << st.what;
        EXPECT_EQ(reports().size(), before + (st.reported ? 1 : 0)) << st.what;
        MainLoopPulse::setMinimised(false);
    }
    // Stops the watch, so that tests running later in this process do not inherit a last frame
    // that keeps getting older.
    MainLoopPulse::loopEnded();
    auto all = reports();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].kind, "not responding");
    EXPECT_FALSE(all[0].closedGame);
    // Reports come newest first, so element 0 belongs to the last step with its 6 s and not to the
    // 5.1 s hang.
    EXPECT_NE(all[0].message.find("has not finished a frame for 6.0 s"), std::string::npos)
        << all[0].message;
    EXPECT_FALSE(all[0].stack.empty());
}

// Must not be inlined, because the test expects a stack frame with this function's own name.
[[gnu::noinline]] void notifyFromHere() {
    CrashReporter::instance().notify(std::runtime_error("named"));
    // Leaves something to do after the call. Without it the compiler could turn notify into a tail
    // call, and this function's frame would be gone from the stack.
    asm volatile("");
}

TEST_F(Reporter, StacksAreNamedWithFunctionsFilesAndLinesByTheSameBuild) {
    notifyFromHere();
    auto all = reports();
    ASSERT_EQ(all.size(), 1u);
    // A copy, because symbolise writes the names into the report it is given. all[0] stays unnamed
    // for the second half of the test.
    crash::Report r = all[0];
    std::string why;
    ASSERT_TRUE(crash::symbolise(r, why)) << why;
    EXPECT_TRUE(r.symbolised);
    ASSERT_FALSE(r.stack.empty());
    // The innermost frame has to be the caller of notify, so the reporter's own functions must not
    // appear at the top.
    const crash::Frame& top = r.stack[0];
    EXPECT_NE(top.place.function.find("notifyFromHere"), std::string::npos) << top.place.function;
    EXPECT_NE(top.place.file.find("CrashReporterTest.cpp"), std::string::npos) << top.place.file;
    EXPECT_GT(top.place.line, 0);
    // GoogleTest puts the test's name into the class it generates, so the test body shows up in
    // the stack under it. Renaming the test means changing this string as well.
    EXPECT_TRUE(
        test::namesFunction(r.stack, "StacksAreNamedWithFunctionsFilesAndLinesByTheSameBuild"));

    crash::Report other = all[0];
    // Frames are stored as addresses that make sense only in the build that wrote them. A foreign
    // build id must therefore be refused, and no frame may be filled in before the refusal.
    other.buildId = "0123456789abcdef";
    EXPECT_FALSE(crash::symbolise(other, why));
    EXPECT_NE(why.find("another build"), std::string::npos) << why;
    EXPECT_FALSE(other.symbolised);
    EXPECT_TRUE(other.stack[0].place.function.empty()) << "the wrong build names nothing";
}

TEST(FatalError, LogsFileAndLineLeavesAReportAndAborts) {
    test::TempDir data;
    // The block runs in a child process, so the installed handlers and the abort do not touch the
    // test program. The expected text is a regular expression matched against the child's stderr.
    EXPECT_DEATH(
        {
            CrashOptions o;
            o.dataDir = data.str();
            o.hangWatchdog = false;
            CrashReporter::instance().install(o);
            HEIST_FATAL("the dispatch list lost a component");
        },
        "fatal error at .*CrashReporterTest\\.cpp:[0-9]+: the dispatch list lost a component");
    // Read by the surviving parent from the directory the child wrote to, which shows that the
    // report was on disk before the process died.
    auto all = crash::listReports((data.path() / "crashes").string());
    ASSERT_EQ(all.size(), 1u) << "one report, though the abort raised SIGABRT after it";
    ASSERT_TRUE(all[0].report) << all[0].error;
    EXPECT_EQ(all[0].report->kind, "fatal error");
    EXPECT_TRUE(all[0].report->closedGame);
    EXPECT_NE(all[0].report->where.find("CrashReporterTest.cpp:"), std::string::npos);
    EXPECT_EQ(all[0].report->message, "the dispatch list lost a component");
}

struct Nested : ScriptComponent {
    // Starts a frame while the engine is still inside one, since onUpdate is itself called from
    // step.
    void onUpdate() override { engine().step(1.0 / 60); }
};

TEST(FatalError, AFrameStartedInsideAFrameIsFatal) {
    // The second step is reached only if the first returns, that is, if the nested call has not
    // yet stopped the process.
    EXPECT_DEATH(
        {
            Engine engine;
            engine.createObject("Nest")->addComponent<Nested>();
            engine.step(1.0 / 60);
            engine.step(1.0 / 60);
        },
        "fatal error at .*Engine\\.cpp:[0-9]+: Engine::step called from inside a frame");
}

}  // namespace
}  // namespace heist
