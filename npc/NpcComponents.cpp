/*
 * Adds the character components to the global type registry, each under the name by which it can
 * be looked up.
 */
#include "npc/NpcComponents.h"

#include "npc/AI.h"
#include "npc/DebugViewSwitch.h"
#include "npc/SeenByLine.h"
#include "platform/core/Registry.h"

namespace heist {

void registerNpcComponents() {
    auto& r = TypeRegistry::global();
    r.add<AI>("AI");
    r.add<SeenByLine>("SeenByLine");
    r.add<DebugViewSwitch>("DebugViewSwitch");
}

}  // namespace heist
