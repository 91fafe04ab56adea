#include "interactions/InteractionsComponents.h"

#include "interactions/CameraEye.h"
#include "interactions/CarEyeSight.h"
#include "interactions/CoinBalance.h"
#include "interactions/Doors.h"
#include "interactions/LootContainer.h"
#include "interactions/ShopZones.h"
#include "interactions/StoreInventory.h"
#include "interactions/TriggerEvents.h"
#include "platform/core/Registry.h"

namespace heist {

void registerInteractionsComponents() {
    auto& r = TypeRegistry::global();
    r.add<TriggerEvents>("TriggerEvents");
    r.add<CarEyeSight>("CarEyeSight");
    r.add<CameraEye>("CameraEye");
    r.add<Door>("Door");
    r.add<UseDoor>("UseDoor");
    r.add<LootContainer>("LootContainer");
    r.add<StoreInventory>("StoreInventory");
    r.add<CoinBalance>("CoinBalance");
    r.add<PawnShopEnterExit>("PawnShopEnterExit");
    r.add<WeaponStoreEnterExit>("WeaponStoreEnterExit");
}

}  // namespace heist
