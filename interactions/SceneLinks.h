#pragma once
// Links from a mission's own objects to the scene's controllers. A mission template cannot name
// the gameplay scene's objects (it is checked on its own), so its loot, safes, delivery point
// and failure objects bind their hooks to links inside the mission, and each link hands the
// call on through the controller's static reference. Without a controller the call is reported.
//
// InventoryLink: the heist inventory, StoreInventory::store.
// MissionLink: the mission run controller, GameplayScript_Handler::gsh.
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

class MissionLink : public ScriptComponent {
public:
    /// Reports the mission's result: true success, false failure.
    void levelFail_CompleteStatusEvent(bool temp);
    void AddCoin(int temp);
    static void reflect(TypeBuilder<MissionLink>& t);
};

}  // namespace heist
