#pragma once
// StoreInventory: the economy of the gameplay scene, serving its shop panels.
//
// - Tool shop: the four heist tools, bought with coins through the ledger.
// - Weapon shop: five weapons, bought the same way.
// - Pawn shop: ten kinds of loot, counted as the player collects them and sold one unit at a
//   time for a fixed price each.
// A bought tool or weapon is handed to the player at once (the owned flag of its slot in the
// player's weapon set, and selected); ownership is rebuilt from the save on every first frame.
// Persisted under "Tool" + i, "Weapon" + i and "Item" + i; every coin movement goes through the
// ledger `StoreScriptHandler::storeScript`. Also the three coin grants and the car-delivery
// success of the mission controller.
#include <array>
#include <string>
#include <vector>

#include "mission/LevelModel_Handler.h"
#include "platform/core/Codecs.h"
#include "platform/core/Ref.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiButton.h"

namespace heist {

class PlayerController;

class StoreInventory : public LootInventory {
public:
    /// The live inventory; a destroyed one (the scene reloaded) counts as none.
    static inline Ref<StoreInventory> store;

    /// Shown when the player tries to sell a kind of which none is held.
    Ref<SceneObject> sellPopupPanel;
    /// Shown when a purchase is refused.
    Ref<SceneObject> buyPopupPanel;
    /// Whose weapon set receives bought tools and weapons. Unset: the controller on the mission
    /// controller's player object.
    Ref<PlayerController> player;
    /// Tool shop: buy buttons, owned stamps and buy-next indicators of tools 0 to 3.
    std::vector<Ref<UiButton>> toolButtons;
    std::vector<Ref<SceneObject>> ownedStamp;
    std::vector<Ref<SceneObject>> t_Indicator;
    /// Weapon shop: the same for weapons 0 to 4.
    std::vector<Ref<UiButton>> weaponButtons;
    std::vector<Ref<SceneObject>> ownedStamp01;
    std::vector<Ref<SceneObject>> w_Indicator;
    /// Pawn shop: sell buttons, and count labels of loot kinds 0 to 9.
    std::vector<Ref<UiButton>> itemButtons;
    std::vector<Ref<TextLabel>> items_Text;

    static constexpr int kLootKinds = 10;
    /// Sale price in coins of each loot kind (kind 9: the stolen car). Fixed, not a scene field.
    static constexpr std::array<int, kLootKinds> items_Price = {100, 100, 200, 250, 200,
                                                                300, 200, 250, 500, 1000};
    /// Units held of each kind: the in-memory copy of "Item" + i, read on the first frame.
    std::array<int, kLootKinds> counter_x{};

    /// Catalogues: price in coins and weapon-set slot of tool i (0 hacking tool, 1 lock picker,
    /// 2 ATM hacking device, 3 stethoscope) and of weapon i.
    static constexpr std::array<int, 4> toolPrices = {500, 1000, 1500, 2500};
    static constexpr std::array<int, 5> weaponPrices = {600, 1000, 1500, 2000, 2500};
    static constexpr int toolSlot(int tool) { return tool + 2; }
    static constexpr int weaponSlot(int weapon) { return weapon + 7; }

    void onCreate() override;
    /// Restores tools, weapons and loot counts from the save, then shows both indicators.
    void onFirstFrame() override;

    void BuyTools(int tool);
    void BuyWeapons(int w_Temp);
    /// Sells one unit of kind `sell` for its price.
    void SellItems(int sell);
    /// Adds one unit of kind `item` (0 to 9; other values change nothing).
    void CollectItems(int item) override;
    void ActiveSell();
    void InactiveSell();
    /// Shows the indicator of the first tool (weapon) not bought after an unbroken run of
    /// bought ones. Only switches on, never off.
    void Tool_Indicators();
    void Weapon_Indicators();
    /// The car has been delivered: reports the mission as won to the mission controller.
    void SaveCarInInventory();
    void AddMoney50();
    void AddMoney100();
    /// A fixed 250 coins; it doubles nothing.
    void Reward_2x();

    static void reflect(TypeBuilder<StoreInventory>& t);

private:
    struct Shelf;
    void buy(const Shelf& shelf, int index);
    void restore(const Shelf& shelf);
    void indicate(const Shelf& shelf);
    void grant(int coins);
    /// Sets the owned flag of weapon-set slot `slot` and starts its selection routine here.
    void equip(int slot);
    Shelf tools() const;
    Shelf weapons() const;
};

}  // namespace heist
