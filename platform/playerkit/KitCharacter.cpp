/*
 * Decides which factions fight each other and registers the character's fields and its use action
 * for reflection.
 */
#include "platform/playerkit/KitCharacter.h"

#include "platform/core/Codecs.h"

namespace heist {

// The relation is symmetric and no faction fights its own: 1 and 2 are hostile both ways, 2 and 2
// are not. A number outside 1 to 3 is hostile to nobody, and nobody is hostile to it, so a new
// faction needs its own case and an entry in the others.
bool KitCharacter::hostileTo(int other) const {
    switch (factionNum) {
        case 1:
            return other == 2 || other == 3;
        case 2:
            return other == 1 || other == 3;
        case 3:
            return other == 1 || other == 2;
        default:
            return false;
    }
}

void KitCharacter::reflect(TypeBuilder<KitCharacter>& t) {
    using K = KitCharacter;
    t.field("factionNum", &K::factionNum)
        .field("huntPlayer", &K::huntPlayer)
        .field("ignoreFriendlyFire", &K::ignoreFriendlyFire)
        .field("damaged", &K::damaged)
        .field("playerAttacked", &K::playerAttacked)
        .field("playerIsBehind", &K::playerIsBehind)
        .field("heardPlayer", &K::heardPlayer)
        .field("attackedTime", &K::attackedTime)
        .field("attackTime", &K::attackTime)
        .field("eyeHeight", &K::eyeHeight)
        .field("targetEyeHeight", &K::targetEyeHeight)
        .field("sneakRangeMod", &K::sneakRangeMod)
        .field("target", &K::target)
        .field("lastVisibleTargetPosition", &K::lastVisibleTargetPosition)
        .op("CommandNPC", &K::CommandNPC);
}

}  // namespace heist
