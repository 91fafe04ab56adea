/*
 * Runs buying, selling and collecting against the saved settings, the coin ledger and the player's
 * weapon set. Tools and weapons share one path: tools() and weapons() describe each shop as a
 * Shelf, and buy(), restore() and indicate() work on either one. Loot is handled apart, through
 * counter_x, which is written back to the settings after each change. On the first frame the saved
 * state is read back and owned things are equipped again; later calls rely on the counts loaded
 * there. Purchases, sales and grants reach the ledger through its shared reference, while equip()
 * sets the slot flag that the tool gates read.
 */
#include "interactions/StoreInventory.h"

#include "frontend/FieldCheck.h"
#include "mission/GameplayScript_Handler.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/playerkit/PlayerController.h"
#include "platform/playerkit/PlayerWeaponSet.h"
#include "platform/playerkit/WeaponSlot.h"
#include "progress/SavedKeys.h"
#include "progress/StoreScriptHandler.h"

namespace heist {

/// One of the two shops of owned things: what differs between tools and weapons.
struct StoreInventory::Shelf {
    // The settings key prefix; the entry index is added to it, so tool 2 is saved as "Tool2".
    std::string_view key;  // "Tool" or "Weapon"
    const int* prices;
    int count;
    int (*slot)(int);
    // These three point at the inventory's own lists, so a Shelf must not outlive the inventory
    // that built it. It is made afresh for each call and passed down by reference.
    const std::vector<Ref<UiButton>>* buttons;
    const std::vector<Ref<SceneObject>>* stamps;
    const std::vector<Ref<SceneObject>>* indicators;
    // Field names used only in fault messages, so a list that is too short is reported under the
    // name it has in the scene.
    const char* buttonsField;
    const char* stampsField;
    const char* indicatorsField;
    std::string (*logLine)(int);
};

namespace {

std::string toolLine(int tool) {
    return tool == 0 ? "This is Tool 01..." : "This is Tool 02...";
}
// The index is ignored and every weapon logs the same text; the parameter is there to match the
// type of Shelf::logLine.
std::string weaponLine(int) {
    return "This is Weapon 01...";
}
// Tools take slots 2 to 5 and weapons 7 to 11, so the two shops never share a slot: tool 3 gives 3
// + 2 = 5, weapon 0 gives 0 + 7 = 7.
int toolSlotOf(int i) {
    return StoreInventory::toolSlot(i);
}
int weaponSlotOf(int i) {
    return StoreInventory::weaponSlot(i);
}

/// Entry i of a scene list, or null with a fault naming the list when it is too short.
template <class T>
T* entry(const std::vector<Ref<T>>& list, int i, const ScriptComponent& owner, const char* field) {
    // The negative test comes before the cast to an unsigned type. Callers must still test the
    // result, because a short list yields null.
    if (i < 0 || static_cast<std::size_t>(i) >= list.size()) {
        reportSceneFault(owner, std::string(field) + " has no entry " + std::to_string(i));
        return nullptr;
    }
    return required(list[static_cast<std::size_t>(i)], owner,
                    std::string(field) + "[" + std::to_string(i) + "]");
}

}  // namespace

StoreInventory::Shelf StoreInventory::tools() const {
    return {keys::Tool,    toolPrices.data(), static_cast<int>(toolPrices.size()),
            toolSlotOf,    &toolButtons,      &ownedStamp,
            &t_Indicator,  "toolButtons",     "ownedStamp",
            "t_Indicator", toolLine};
}

StoreInventory::Shelf StoreInventory::weapons() const {
    return {keys::Weapon,  weaponPrices.data(), static_cast<int>(weaponPrices.size()),
            weaponSlotOf,  &weaponButtons,      &ownedStamp01,
            &w_Indicator,  "weaponButtons",     "ownedStamp01",
            "w_Indicator", weaponLine};
}

void StoreInventory::onCreate() {
    // The first live inventory keeps the shared reference; another one created beside it does not
    // replace it.
    if (!store) store = Ref<StoreInventory>(this);
}

void StoreInventory::onFirstFrame() {
    restore(tools());
    restore(weapons());
    auto& s = engine().settings();
    for (int i = 0; i < kLootKinds; ++i) {
        // A kind that was never saved reads as 0. The count is stored before the label is looked
        // up, so a missing label costs only the display.
        counter_x[static_cast<std::size_t>(i)] = s.getInt(keys::indexed(keys::Item, i), 0);
        if (TextLabel* l = entry(items_Text, i, *this, "items_Text"))
            l->setText(std::to_string(counter_x[static_cast<std::size_t>(i)]));
    }
    Tool_Indicators();
    Weapon_Indicators();
}

// Brings back what earlier purchases left behind without touching coins. It walks the button list
// rather than the price table, so the number of buttons decides how many entries are checked.
void StoreInventory::restore(const Shelf& shelf) {
    auto& s = engine().settings();
    for (std::size_t i = 0; i < shelf.buttons->size(); ++i) {
        int n = static_cast<int>(i);
        // Only the exact value 1 counts as owned; anything else leaves the entry for sale.
        if (s.getInt(keys::indexed(shelf.key, n), 0) != 1) continue;
        if (UiButton* b = entry(*shelf.buttons, n, *this, shelf.buttonsField))
            b->setInteractable(false);
        if (SceneObject* o = entry(*shelf.stamps, n, *this, shelf.stampsField)) o->setActive(true);
        // Buttons beyond the price table have no catalogue entry and so no slot to equip.
        if (n < shelf.count) equip(shelf.slot(n));
    }
}

// Walks from entry 0 and stops at the first one not owned. With "Tool0" = 1 and "Tool1" = 0 it
// lights indicator 1 and leaves 2 and 3 alone; with everything owned it lights nothing.
void StoreInventory::indicate(const Shelf& shelf) {
    auto& s = engine().settings();
    for (int k = 0; k < shelf.count; ++k) {
        int v = s.getInt(keys::indexed(shelf.key, k), 0);
        if (v == 0) {
            if (SceneObject* o = entry(*shelf.indicators, k, *this, shelf.indicatorsField))
                o->setActive(true);
            return;
        }
        if (v != 1) return;  // an edited save: no indicator
    }
}

void StoreInventory::Tool_Indicators() {
    indicate(tools());
}

void StoreInventory::Weapon_Indicators() {
    indicate(weapons());
}

// All refusals come before the first change, so a refused purchase leaves coins, save and weapon
// set as they were. A bad index or an absent ledger shows the same popup as too few coins.
void StoreInventory::buy(const Shelf& shelf, int index) {
    StoreScriptHandler* ledger = StoreScriptHandler::storeScript.get();
    if (index < 0 || index >= shelf.count || !ledger) {
        setShown(buyPopupPanel, true, *this, "buyPopupPanel");
        return;
    }
    int price = shelf.prices[index];
    int balance = ledger->getTotalEarnedCoins();
    // A balance equal to the price is enough. Tool 1 costs 1000, so 1200 coins leave 200 and 1000
    // leave 0.
    if (balance < price) {
        setShown(buyPopupPanel, true, *this, "buyPopupPanel");
        return;
    }
    Log::info(shelf.logLine(index));
    ledger->setTotalEarnedCoins(balance - price);
    equip(shelf.slot(index));
    // This saved 1 is what restore() and indicate() look for later; without it the purchase would
    // last only until the scene is loaded again.
    engine().settings().setInt(keys::indexed(shelf.key, index), 1);
    if (UiButton* b = entry(*shelf.buttons, index, *this, shelf.buttonsField))
        b->setInteractable(false);
    if (SceneObject* o = entry(*shelf.stamps, index, *this, shelf.stampsField)) o->setActive(true);
    // Turns off the bought entry's own indicator. Lighting the next one is the work of indicate(),
    // which is not called from here.
    if (SceneObject* o = entry(*shelf.indicators, index, *this, shelf.indicatorsField))
        o->setActive(false);
}

void StoreInventory::BuyTools(int tool) {
    buy(tools(), tool);
}

void StoreInventory::BuyWeapons(int w_Temp) {
    buy(weapons(), w_Temp);
}

void StoreInventory::CollectItems(int item) {
    if (item < 0 || item >= kLootKinds) return;
    Log::info("It's Working...");
    // A reference into counter_x, so the increment, the saved value and the label all use the same
    // number.
    int& n = counter_x[static_cast<std::size_t>(item)];
    ++n;
    engine().settings().setInt(keys::indexed(keys::Item, item), n);
    if (TextLabel* l = entry(items_Text, item, *this, "items_Text")) l->setText(std::to_string(n));
}

void StoreInventory::SellItems(int sell) {
    for (int i = 0; i < kLootKinds; ++i) {
        // Only the matching kind is sold, so an index outside 0 to 9 sells nothing. Selling kind 3
        // with 2 held leaves 1 and pays 250 coins.
        if (i == sell) {
            int& n = counter_x[static_cast<std::size_t>(i)];
            if (n > 0) {
                --n;
                if (TextLabel* l = entry(items_Text, i, *this, "items_Text"))
                    l->setText(std::to_string(n));
                engine().settings().setInt(keys::indexed(keys::Item, i), n);
                Log::info(std::to_string(n) + " " + std::to_string(sell) + " " + std::to_string(i));
                if (StoreScriptHandler* ledger = StoreScriptHandler::storeScript.get()) {
                    ledger->addCoins(items_Price[static_cast<std::size_t>(i)]);
                    Log::info("Item Sold");
                }
            } else if (n == 0) {
                // Nothing held: the popup appears, and neither the count nor the coins change.
                setShown(sellPopupPanel, true, *this, "sellPopupPanel");
            }
        }
        Log::info("Out of else Part");
    }
}

void StoreInventory::ActiveSell() {
    // Empty entries in the list are skipped without a fault, here and in InactiveSell().
    for (const auto& b : itemButtons)
        if (b) b->setInteractable(true);
}

void StoreInventory::InactiveSell() {
    for (const auto& b : itemButtons)
        if (b) b->setInteractable(false);
}

void StoreInventory::SaveCarInInventory() {
    // The mission controller accepts only the first result, so this has no effect once a success
    // or failure has been reported.
    if (GameplayScript_Handler* gsh = GameplayScript_Handler::gsh.get())
        gsh->levelFail_CompleteStatusEvent(true);
    else
        reportSceneFault(*this, "SaveCarInInventory: no mission controller in the scene");
}

// Shared by the three fixed grants; without a ledger no coins are added and nothing is logged.
void StoreInventory::grant(int coins) {
    if (StoreScriptHandler* ledger = StoreScriptHandler::storeScript.get()) {
        ledger->addCoins(coins);
        Log::info("Item Sold");
    }
}

void StoreInventory::AddMoney50() {
    grant(50);
}

void StoreInventory::AddMoney100() {
    grant(100);
}

void StoreInventory::Reward_2x() {
    grant(250);
}

// The linked player comes first, then the controller on the mission controller's player object.
// Any missing link ends in a null slot and an early return, so callers need no check of their own.
void StoreInventory::equip(int slot) {
    PlayerController* pc = player.get();
    if (!pc)
        if (GameplayScript_Handler* gsh = GameplayScript_Handler::gsh.get(); gsh && gsh->player)
            pc = gsh->player->getComponent<PlayerController>();
    if (!pc) reportSceneFault(*this, "no player to hand the purchase to");
    PlayerWeaponSet* set = pc ? pc->weaponSet() : nullptr;
    WeaponSlot* w = set ? set->slot(slot) : nullptr;
    if (!w) {
        // Reported only when a player was found; otherwise the fault above has already named the
        // cause.
        if (pc)
            reportSceneFault(*this, "the player's weapon set has no slot " + std::to_string(slot));
        return;
    }
    // ToolGate::ownsTool() reads this flag, so a bought tool opens its gate from the next entry
    // on.
    w->haveWeapon = true;
    // The selection runs here, on the inventory, so it finishes even if the shop panel closes.
    startRoutine(set->SelectWeapon(slot, false, false));
}

void StoreInventory::reflect(TypeBuilder<StoreInventory>& t) {
    using S = StoreInventory;
    // Registers the scene fields and callable operations by name. counter_x is not among them, as
    // its values come from the save.
    t.field("sellPopupPanel", &S::sellPopupPanel)
        .field("buyPopupPanel", &S::buyPopupPanel)
        .field("player", &S::player)
        .field("toolButtons", &S::toolButtons)
        .field("ownedStamp", &S::ownedStamp)
        .field("t_Indicator", &S::t_Indicator)
        .field("weaponButtons", &S::weaponButtons)
        .field("ownedStamp01", &S::ownedStamp01)
        .field("w_Indicator", &S::w_Indicator)
        .field("itemButtons", &S::itemButtons)
        .field("items_Text", &S::items_Text)
        .op("BuyTools", &S::BuyTools)
        .op("BuyWeapons", &S::BuyWeapons)
        .op("SellItems", &S::SellItems)
        .op("CollectItems", &S::CollectItems)
        .op("ActiveSell", &S::ActiveSell)
        .op("InactiveSell", &S::InactiveSell)
        .op("Tool_Indicators", &S::Tool_Indicators)
        .op("Weapon_Indicators", &S::Weapon_Indicators)
        .op("SaveCarInInventory", &S::SaveCarInInventory)
        .op("AddMoney50", &S::AddMoney50)
        .op("AddMoney100", &S::AddMoney100)
        .op("Reward_2x", &S::Reward_2x);
}

}  // namespace heist
