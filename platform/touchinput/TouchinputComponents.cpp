/*
 * Enters the touch control types in the process-wide type registry, each under the name of its
 * class.
 */
#include "platform/touchinput/TouchinputComponents.h"

#include "platform/core/Registry.h"
#include "platform/touchinput/TouchControls.h"

namespace heist {

void registerTouchinputComponents() {
    auto& r = TypeRegistry::global();
    r.add<TouchControls>("TouchControls");
    r.add<TouchStick>("TouchStick");
    r.add<TouchLookArea>("TouchLookArea");
    r.add<TouchButton>("TouchButton");
}

}  // namespace heist
