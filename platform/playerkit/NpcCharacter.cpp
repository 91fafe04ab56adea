/*
 * Answers whether a character still acts and where others should aim at it, and adds the patrol
 * and spawn fields to those KitCharacter registers.
 */
#include "platform/playerkit/NpcCharacter.h"

#include "platform/core/Codecs.h"
#include "platform/playerkit/DamageReceiver.h"
#include "platform/playerkit/NpcSpawnPool.h"
#include "platform/playerkit/WaypointRoute.h"

namespace heist {

bool NpcCharacter::alive() const {
    if (destroyed() || !running()) return false;
    const DamageReceiver* d = getComponent<DamageReceiver>();
    // A character without a DamageReceiver counts as alive for as long as it runs.
    return !(d && d->dead);
}

Vec3 NpcCharacter::aimPoint() const {
    const SceneObject& o = object();
    return o.position() + o.up() * eyeHeight;
}

void NpcCharacter::reflect(TypeBuilder<NpcCharacter>& t) {
    using N = NpcCharacter;
    // spawnPool isn't registered, because the pool sets it at run time.
    t.base<KitCharacter>()
        .field("spawned", &N::spawned)
        .field("waypointRoute", &N::waypointRoute)
        .field("firstWaypoint", &N::firstWaypoint)
        .field("walkOnPatrol", &N::walkOnPatrol)
        .field("standWatch", &N::standWatch)
        .field("followPlayer", &N::followPlayer);
}

}  // namespace heist
