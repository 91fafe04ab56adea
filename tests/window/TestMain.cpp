// The window tests' main. Mesa's drivers keep allocations they never free; while a driver is
// loaded they stay reachable, but once SDL unloads it they turn into leaks with no module to
// name (and stale thread-local entries that trip the leak checker). Sanitizer builds pin the
// GL libraries for the life of the process, so the leak check sees our code, not the driver's.
#include <gtest/gtest.h>

#include <cstdlib>

#if defined(HEIST_SANITIZED)
#include <dlfcn.h>

// With an X display SDL also starts D-Bus, whose library keeps a buffer for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {
void pinGlLibraries() {
    for (const char* lib :
         {"libEGL.so.1", "libEGL_mesa.so.0", "libGL.so.1", "libGLX.so.0", "libGLX_mesa.so.0",
          "libGLdispatch.so.0", "libglapi.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
          "/usr/lib/dri/swrast_dri.so"})
        dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);  // a missing one is simply not pinned
}
}  // namespace
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("ALSOFT_DRIVERS", "null", 1);  // never a real sound card in a test
#if defined(HEIST_SANITIZED)
    pinGlLibraries();
#endif
    return RUN_ALL_TESTS();
}
