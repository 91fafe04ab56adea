/*
 * Fills the global type registry with the player kit's component types. Each add call pairs a
 * class with a name that repeats the class name letter for letter. The character kit's types
 * follow through a nested call, so a caller gets both sets from one function. Nothing is created
 * here; the function leaves only registry entries behind.
 */
#include "platform/playerkit/PlayerkitComponents.h"

#include "platform/core/Registry.h"
#include "platform/playerkit/DamageReceiver.h"
#include "platform/playerkit/FadingDecal.h"
#include "platform/playerkit/LookControl.h"
#include "platform/playerkit/LookSettings.h"
#include "platform/playerkit/NpcKitComponents.h"
#include "platform/playerkit/ObjectPool.h"
#include "platform/playerkit/OriginShifter.h"
#include "platform/playerkit/PlayerAim.h"
#include "platform/playerkit/PlayerBodyModel.h"
#include "platform/playerkit/PlayerController.h"
#include "platform/playerkit/PlayerInput.h"
#include "platform/playerkit/PlayerMover.h"
#include "platform/playerkit/PlayerWalker.h"
#include "platform/playerkit/PlayerWeaponSet.h"
#include "platform/playerkit/StuckProjectile.h"
#include "platform/playerkit/UseTarget.h"
#include "platform/playerkit/ViewAnimOffsets.h"
#include "platform/playerkit/WeaponSlot.h"
#include "platform/playerkit/WeaponSway.h"

namespace heist {

// A new component of this kit needs its header included above, since the class is a template
// argument here, and one add line of its own.
void registerPlayerkitComponents() {
    auto& r = TypeRegistry::global();
    r.add<PlayerController>("PlayerController");
    r.add<PlayerWalker>("PlayerWalker");
    r.add<PlayerInput>("PlayerInput");
    r.add<PlayerAim>("PlayerAim");
    r.add<LookControl>("LookControl");
    r.add<ViewAnimOffsets>("ViewAnimOffsets");
    r.add<PlayerWeaponSet>("PlayerWeaponSet");
    r.add<WeaponSlot>("WeaponSlot");
    r.add<WeaponSway>("WeaponSway");
    r.add<PlayerBodyModel>("PlayerBodyModel");
    r.add<PlayerMover>("PlayerMover");
    r.add<OriginShifter>("OriginShifter");
    r.add<DamageReceiver>("DamageReceiver");
    r.add<ObjectPool>("ObjectPool");
    r.add<FadingDecal>("FadingDecal");
    r.add<StuckProjectile>("StuckProjectile");
    r.add<UseTarget>("UseTarget");
    r.add<LookSettings>("LookSettings");
    // Hands over to the character kit, which keeps its own list.
    registerNpcKitComponents();
}

}  // namespace heist
