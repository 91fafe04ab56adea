// Native classes reached by name: unknown names are errors that say what exists, and an
// object is released before its method's failure reaches the caller.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/native/NativeClasses.h"

namespace heist {
namespace {

// Records its own life in a list. The list is static because each instance is gone by the time the
// test looks at it, and it is cleared before each call.
struct Probe : NativeObject {
    static inline std::vector<std::string> events;
    Probe() { events.push_back("constructed"); }
    ~Probe() override { events.push_back("released"); }
    void work() { events.push_back("worked"); }
    void fail() {
        events.push_back("failing");
        throw std::runtime_error("probe failed");
    }
};

TEST(NativeClasses, AnInstanceIsReleasedBeforeItsFailureReachesTheCaller) {
    NativeClasses classes;
    // A registry local to the test, so Probe does not show up among the classes of the global one.
    classes.add<Probe>("Probe", {{"work", &Probe::work}, {"fail", &Probe::fail}});

    Probe::events.clear();
    classes.callOnNewInstance("Probe", "work");
    EXPECT_EQ(Probe::events, (std::vector<std::string>{"constructed", "worked", "released"}));

    Probe::events.clear();
    try {
        classes.callOnNewInstance("Probe", "fail");
        // Reached only if the call returns normally; without it a swallowed exception would let
        // the test pass.
        ADD_FAILURE() << "the failure must reach the caller";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "probe failed") << "passed on unchanged";
        // Checked inside the handler, so "released" in the list proves the object was destroyed
        // before the caller began to handle the failure.
        EXPECT_EQ(Probe::events, (std::vector<std::string>{"constructed", "failing", "released"}));
    }
}

TEST(NativeClasses, UnknownClassesAndMethodsAreErrorsNamingWhatExists) {
    struct Case {
        const char* className;
        const char* method;
        const char* message;
    };
    // Each case has a wrong class or method name, so the lookup fails and none of the crashing
    // methods runs. The messages list the registered names, so adding a class or method means
    // updating them.
    const Case cases[] = {
        {"CrashyThing", "raiseNdkSignal",
         "no native class 'CrashyThing' (there are: NativeCrashClass)"},
        {"NativeCrashClass", "raiseSignal",
         "native class 'NativeCrashClass' has no method 'raiseSignal' (it has: raiseNdkSignal, "
         "throwBackgroundJvmException, throwCppException, triggerAnr)"},
        {"NativeCrashClass", "", "has no method ''"},
    };
    for (const Case& c : cases) {
        try {
            NativeClasses::global().callOnNewInstance(c.className, c.method);
            ADD_FAILURE() << c.className << "." << c.method;
        } catch (const NativeCallError& e) {
            // Looks for a part of the message, which lets the last case give only its beginning.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace heist
