/*
 * Enters the level-interaction components in the global type registry, pairing each C++ class with
 * the name it is registered under. The headers above supply the class definitions that the calls
 * need.
 */
#include "interactions/InteractionsComponents.h"

#include "interactions/CameraEye.h"
#include "interactions/CarEnterExit.h"
#include "interactions/CarEyeSight.h"
#include "interactions/CoinBalance.h"
#include "interactions/Doors.h"
#include "interactions/LootContainer.h"
#include "interactions/LootItem.h"
#include "interactions/PickupItems.h"
#include "interactions/SceneLinks.h"
#include "interactions/ShopZones.h"
#include "interactions/StoreInventory.h"
#include "interactions/ToolGates.h"
#include "interactions/TriggerEvents.h"
#include "interactions/VehicleSwitches.h"
#include "platform/core/Registry.h"

namespace heist {

// A new interaction component needs its header included above and one add here. The names are
// plain strings that the compiler does not check against the classes, so renaming a class leaves
// its registered name as it was, and changing a string changes the name scene files must use.
void registerInteractionsComponents() {
    auto& r = TypeRegistry::global();
    r.add<TriggerEvents>("TriggerEvents");
    r.add<CarEyeSight>("CarEyeSight");
    r.add<CameraEye>("CameraEye");
    r.add<CheckUniversalTool>("CheckUniversalTool");
    r.add<CheckLockPicker>("CheckLockPicker");
    r.add<CheckATMHackingDevice>("CheckATMHackingDevice");
    r.add<CheckStethoScoope>("CheckStethoScoope");
    r.add<Door>("Door");
    r.add<UseDoor>("UseDoor");
    r.add<LootContainer>("LootContainer");
    r.add<PickupItems>("PickupItems");
    r.add<LootItem>("LootItem");
    r.add<StoreInventory>("StoreInventory");
    // Both link types are declared in SceneLinks.h.
    r.add<InventoryLink>("InventoryLink");
    r.add<MissionLink>("MissionLink");
    r.add<CoinBalance>("CoinBalance");
    r.add<PawnShopEnterExit>("PawnShopEnterExit");
    r.add<WeaponStoreEnterExit>("WeaponStoreEnterExit");
    r.add<CarEnterExit>("CarEnterExit");
    r.add<SwitchToCarKit>("SwitchToCarKit");
    r.add<SwitchToPlayerKit>("SwitchToPlayerKit");
    r.add<carExit>("carExit");
}

}  // namespace heist
