#include "platform/playerkit/NpcKitComponents.h"

#include "platform/core/Registry.h"
#include "platform/playerkit/CameraRig.h"
#include "platform/playerkit/NpcAttackUnit.h"
#include "platform/playerkit/NpcCharacter.h"
#include "platform/playerkit/NpcDirectory.h"
#include "platform/playerkit/NpcMoveTrigger.h"
#include "platform/playerkit/NpcSpawnPool.h"
#include "platform/playerkit/PlayerHealthBar.h"
#include "platform/playerkit/WaypointRoute.h"

namespace heist {

void registerNpcKitComponents() {
    auto& r = TypeRegistry::global();
    r.add<NpcDirectory>("NpcDirectory");
    r.add<NpcSpawnPool>("NpcSpawnPool");
    r.add<NpcAttackUnit>("NpcAttackUnit");
    r.add<WaypointRoute>("WaypointRoute");
    r.add<NpcMoveTrigger>("NpcMoveTrigger");
    r.add<PlayerHealthBar>("PlayerHealthBar");
    // The rig's kit part on its own: a camera that only tells the guards where the player is
    // (test yards, observer views). The game's camera rig registers its own type.
    if (!r.find("CameraRig")) r.add<CameraRig>("CameraRig");
}

}  // namespace heist
