// The window tests' main. Mesa's drivers keep allocations they never free; they stay reachable
// while the driver is loaded and turn into reported leaks once SDL unloads it. A hidden window
// held for the whole run keeps the driver loaded, and the leak check runs before it closes, so
// the sanitizer build checks our code without drowning in the driver's.
#include <gtest/gtest.h>

#include "WindowTestScene.h"
#include "platform/window/GlWindow.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// With an X display SDL also starts D-Bus, whose library keeps a buffer for the process's life.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    heist::test::preferOffscreenVideo();
    heist::GlWindow keeper;
    heist::GlWindow::Options o;
    o.hidden = true;
    o.width = o.height = 16;
    std::string error;
    bool gl = keeper.open(o, error);
    int rc = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    if (gl) __lsan_do_leak_check();
#endif
    (void)gl;
    return rc;
}
