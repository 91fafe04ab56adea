#include "platform/window/SanitizerPins.h"

#if defined(HEIST_SANITIZED)
#include <dlfcn.h>

#include <initializer_list>

// With an X display SDL also starts D-Bus, whose library keeps a buffer for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif

namespace heist {

void pinGlDriversForLeakChecks() {
#if defined(HEIST_SANITIZED)
    static const bool pinned = [] {
        for (const char* lib :
             {"libEGL.so.1", "libEGL_mesa.so.0", "libGL.so.1", "libGLX.so.0", "libGLX_mesa.so.0",
              "libGLdispatch.so.0", "libglapi.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
              "/usr/lib/dri/swrast_dri.so"})
            dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);  // a missing one is not pinned
        return true;
    }();
    (void)pinned;
#endif
}

}  // namespace heist
