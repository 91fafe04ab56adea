#pragma once
// DebugViewSwitch: turns the engine's debug view (the guards' sight lines, targets and
// routes, and every other debug shape) on and off with the "Debug View" control (F3), or
// Toggle() from a hook or a script. `startOn` switches it on when the component first runs.
#include <string>

#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class DebugViewSwitch : public ScriptComponent {
public:
    std::string button = "Debug View";
    bool startOn = false;

    void Toggle();
    void onFirstFrame() override;
    void onUpdate() override;
    static void reflect(TypeBuilder<DebugViewSwitch>& t);
};

}  // namespace heist
