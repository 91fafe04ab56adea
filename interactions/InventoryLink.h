#pragma once
// InventoryLink: stands in a mission's own objects for the scene's heist inventory. A mission
// template cannot name the gameplay scene's objects (it is checked on its own), so its loot,
// safes and delivery point bind their hooks to a link inside the mission; the link hands each
// call to the live inventory, StoreInventory::store. Without one it reports the lost call.
#include "platform/core/Codecs.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class StoreInventory;

class InventoryLink : public ScriptComponent {
public:
    void CollectItems(int item);
    void SaveCarInInventory();
    void AddMoney50();
    void AddMoney100();
    void Reward_2x();
    static void reflect(TypeBuilder<InventoryLink>& t);

private:
    StoreInventory* inventory(const char* call);
};

}  // namespace heist
