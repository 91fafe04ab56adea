/*
 * Adds the three navigation component types to the global type registry under the names that scene
 * files use.
 */
#include "platform/nav/NavComponents.h"

#include "platform/core/Registry.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshSettings.h"

namespace heist {

void registerNavComponents() {
    auto& r = TypeRegistry::global();
    r.add<NavAgent>("NavAgent");
    r.add<NavMeshSettings>("NavMeshSettings");
    r.add<NavMeshModifier>("NavMeshModifier");
}

}  // namespace heist
