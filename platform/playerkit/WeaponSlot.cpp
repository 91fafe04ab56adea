/*
 * Gives the weapon kinds their text names and exposes a slot's settings and firing state as named
 * fields. It has no firing logic; the slot is data that other code reads and updates.
 */
#include "platform/playerkit/WeaponSlot.h"

#include "platform/core/Codecs.h"

namespace heist {

const std::vector<std::pair<std::string_view, WeaponKind>>& EnumNames<WeaponKind>::names() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. A new kind needs a row here to have a name.
    static const std::vector<std::pair<std::string_view, WeaponKind>> n = {
        {"Hands", WeaponKind::Hands},
        {"Melee", WeaponKind::Melee},
        {"Gun", WeaponKind::Gun},
        {"Tool", WeaponKind::Tool}};
    return n;
}

void WeaponSlot::reflect(TypeBuilder<WeaponSlot>& t) {
    using W = WeaponSlot;
    // Running state such as `lastShotTime` and `shotsFired` is listed beside the settings, so it
    // is reachable by name too.
    t.field("weaponName", &W::weaponName)
        .field("kind", &W::kind)
        .field("haveWeapon", &W::haveWeapon)
        .field("damage", &W::damage)
        .field("range", &W::range)
        .field("fireRate", &W::fireRate)
        .field("automatic", &W::automatic)
        .field("pellets", &W::pellets)
        .field("spread", &W::spread)
        .field("recoil", &W::recoil)
        .field("silentShots", &W::silentShots)
        .field("fpZoomInTp", &W::fpZoomInTp)
        .field("readyTime", &W::readyTime)
        .field("meleeSwingDelay", &W::meleeSwingDelay)
        .field("fireSound", &W::fireSound)
        .field("fireVolume", &W::fireVolume)
        .field("shootStartTime", &W::shootStartTime)
        .field("lastShotTime", &W::lastShotTime)
        .field("releaseTime", &W::releaseTime)
        .field("shotsFired", &W::shotsFired);
}

}  // namespace heist
