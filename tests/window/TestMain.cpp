// The window tests' main: the GL drivers pinned for sanitizer builds' leak checks (see
// platform/window/SanitizerPins.h), and never a real sound card.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/window/SanitizerPins.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("ALSOFT_DRIVERS", "null", 1);
    heist::pinGlDriversForLeakChecks();
    return RUN_ALL_TESTS();
}
