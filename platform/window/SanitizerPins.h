#pragma once
// Mesa's drivers keep allocations they never free; while a driver is loaded they stay
// reachable, but once SDL unloads it they turn into leaks with no module to name. In sanitizer
// builds the GL libraries are pinned for the life of the process before the first window opens,
// so the leak check at exit sees our code, not the driver's. Does nothing in other builds.
namespace heist {

void pinGlDriversForLeakChecks();

}  // namespace heist
