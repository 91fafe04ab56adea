/*
 * Puts HudMarker into the global type registry under the name "HudMarker".
 */
#include "platform/hudmarker/HudmarkerComponents.h"

#include "platform/core/Registry.h"
#include "platform/hudmarker/HudMarker.h"

namespace heist {

void registerHudmarkerComponents() {
    TypeRegistry::global().add<HudMarker>("HudMarker");
}

}  // namespace heist
