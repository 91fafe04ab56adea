/*
 * Flips the engine's one debugView flag from a button, a callable operation or the first frame, so
 * several switches share the same state.
 */
#include "npc/DebugViewSwitch.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace heist {

void DebugViewSwitch::Toggle() {
    engine().debugView = !engine().debugView;
    Log::trace(engine().debugView ? "shows the debug view" : "hides the debug view");
}

void DebugViewSwitch::onFirstFrame() {
    // Toggle flips the flag, so a view that is already on must be left alone.
    if (startOn && !engine().debugView) Toggle();
}

void DebugViewSwitch::onUpdate() {
    if (!button.empty() && engine().input().buttonDown(button)) Toggle();
}

void DebugViewSwitch::reflect(TypeBuilder<DebugViewSwitch>& t) {
    t.field("button", &DebugViewSwitch::button)
        .field("startOn", &DebugViewSwitch::startOn)
        .op("Toggle", &DebugViewSwitch::Toggle);
}

}  // namespace heist
