/*
 * Forwards calls from mission objects to the live inventory or mission controller. The target is
 * looked up through its static reference on each call and never stored, so a link follows
 * whichever controller is current. With no target the call is reported and dropped, not queued for
 * later.
 */
#include "interactions/SceneLinks.h"

#include "frontend/FieldCheck.h"
#include "interactions/StoreInventory.h"
#include "mission/GameplayScript_Handler.h"

namespace heist {

// Returns null after reporting, so callers must test the result. The call name starts the message,
// as in "CollectItems: no heist inventory in the scene".
StoreInventory* InventoryLink::inventory(const char* call) {
    StoreInventory* s = StoreInventory::store.get();
    if (!s) reportSceneFault(*this, std::string(call) + ": no heist inventory in the scene");
    return s;
}

void InventoryLink::CollectItems(int item) {
    if (StoreInventory* s = inventory("CollectItems")) s->CollectItems(item);
}

void InventoryLink::SaveCarInInventory() {
    if (StoreInventory* s = inventory("SaveCarInInventory")) s->SaveCarInInventory();
}

void InventoryLink::AddMoney50() {
    if (StoreInventory* s = inventory("AddMoney50")) s->AddMoney50();
}

void InventoryLink::AddMoney100() {
    if (StoreInventory* s = inventory("AddMoney100")) s->AddMoney100();
}

void InventoryLink::Reward_2x() {
    if (StoreInventory* s = inventory("Reward_2x")) s->Reward_2x();
}

void InventoryLink::reflect(TypeBuilder<InventoryLink>& t) {
    // Hooks in the mission bind to these op names, so renaming one means changing its bindings
    // too.
    t.op("CollectItems", &InventoryLink::CollectItems)
        .op("SaveCarInInventory", &InventoryLink::SaveCarInInventory)
        .op("AddMoney50", &InventoryLink::AddMoney50)
        .op("AddMoney100", &InventoryLink::AddMoney100)
        .op("Reward_2x", &InventoryLink::Reward_2x);
}

// Passes the result on unchanged; the link keeps no record of it, so repeated calls are all
// forwarded.
void MissionLink::levelFail_CompleteStatusEvent(bool temp) {
    if (GameplayScript_Handler* gsh = GameplayScript_Handler::gsh.get())
        gsh->levelFail_CompleteStatusEvent(temp);
    else
        reportSceneFault(*this,
                         "levelFail_CompleteStatusEvent: no mission controller in the scene");
}

void MissionLink::AddCoin(int temp) {
    if (GameplayScript_Handler* gsh = GameplayScript_Handler::gsh.get())
        gsh->AddCoin(temp);
    else
        reportSceneFault(*this, "AddCoin: no mission controller in the scene");
}

void MissionLink::reflect(TypeBuilder<MissionLink>& t) {
    t.op("levelFail_CompleteStatusEvent", &MissionLink::levelFail_CompleteStatusEvent)
        .op("AddCoin", &MissionLink::AddCoin);
}

}  // namespace heist
