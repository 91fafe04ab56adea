// The heist inventory's economy in the gameplay scene: purchases at and below the price,
// ownership across starts, the buy-next indicators, collecting and selling loot, the coin grants
// and the car-delivery success.
#include <gtest/gtest.h>

#include "interactions/LootItem.h"
#include "interactions/SceneLinks.h"
#include "tests/interactions/ShopScene.h"

namespace heist::test {
namespace {

// Each row builds its own run, so no purchase carries over to the next. The prices follow from the
// rows: tool 2 costs 1500, since 1499 is refused, and tool 0 costs 500, since 800 leaves 300.
TEST(StoreInventory, BuysAtExactlyThePriceAndRefusesOneCoinShort) {
    struct Case {
        const char* name;
        bool weapon;
        int index, coins;
        bool bought;
        int coinsAfter;
    };
    const Case cases[] = {
        {"ATM hacking device at 1500", false, 2, 1500, true, 0},
        {"ATM hacking device one coin short", false, 2, 1499, false, 1499},
        {"universal hacking tool with change", false, 0, 800, true, 300},
        {"scoped rifle at 2500", true, 4, 2500, true, 0},
        {"pistol one coin short", true, 0, 599, false, 599},
        {"no tool 4", false, 4, 9999, false, 9999},
        {"no tool -1", false, -1, 9999, false, 9999},
        {"no weapon 5", true, 5, 9999, false, 9999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShopRun run(coinsAndKeys(c.coins));
        if (c.weapon)
            run.inventory().BuyWeapons(c.index);
        else
            run.inventory().BuyTools(c.index);
        // The same name serves as the save key and as the object's name under Shop, for instance
        // Tool2 and Shop/Tool2.
        std::string item = std::string(c.weapon ? "Weapon" : "Tool") + std::to_string(c.index);
        EXPECT_EQ(run.coins(), c.coinsAfter);
        EXPECT_EQ(run.store().getInt(item), c.bought ? 1 : 0);
        EXPECT_EQ(run.showing("Shop/BuyPopup"), !c.bought);
        // The out-of-range rows have no button in the scene; button() would return null for them
        // and the arrow would dereference it.
        if (c.index >= 0 && c.index < (c.weapon ? 5 : 4)) {
            EXPECT_EQ(run.button("Shop/" + item)->interactable, !c.bought);
            EXPECT_EQ(run.showing("Shop/" + item + "/Owned"), c.bought);
        }
        // getInt reads 0 for a missing key as well as for a stored zero, so hasKey is needed to
        // show that nothing was written.
        if (!c.bought) {
            EXPECT_FALSE(run.store().hasKey(item)) << "a refusal writes nothing";
        }
    }
}

// 5000 coins would pay for tool 0 ten times over, so the refusal comes from the missing ledger and
// not from the price.
TEST(StoreInventory, WithoutALedgerEveryPurchaseIsRefused) {
    ShopRun run(coinsAndKeys(5000), /*ledger=*/false);
    run.inventory().BuyTools(0);
    EXPECT_TRUE(run.showing("Shop/BuyPopup"));
    EXPECT_EQ(run.store().getInt("Tool0"), 0);
    EXPECT_EQ(run.coins(), 5000);
}

TEST(StoreInventory, OwnershipIsRestoredOnTheNextStartWithTheNextIndicator) {
    ShopRun run(coinsAndKeys(3000));
    EXPECT_TRUE(run.showing("Shop/Tool0/Next")) << "nothing bought: tool 0 is next";
    EXPECT_TRUE(run.showing("Shop/Weapon0/Next"));
    run.inventory().BuyTools(0);
    run.inventory().BuyWeapons(0);
    EXPECT_FALSE(run.showing("Shop/Tool0/Next"));
    EXPECT_FALSE(run.showing("Shop/Tool1/Next")) << "the next indicator waits for the next start";

    // The restart loads the scene anew while the settings keep their values, so the buttons and
    // stamps checked below are rebuilt from the save.
    run.restart();
    EXPECT_EQ(run.coins(), 3000 - 500 - 600);
    for (const char* item : {"Tool0", "Weapon0"}) {
        SCOPED_TRACE(item);
        EXPECT_FALSE(run.button(std::string("Shop/") + item)->interactable);
        EXPECT_TRUE(run.showing(std::string("Shop/") + item + "/Owned"));
    }
    EXPECT_TRUE(run.button("Shop/Tool1")->interactable);
    EXPECT_TRUE(run.showing("Shop/Tool1/Next"));
    EXPECT_TRUE(run.showing("Shop/Weapon1/Next"));
    EXPECT_FALSE(run.showing("Shop/Tool0/Next"));
}

// Tool 0 goes to slot 2 and weapon 1 to slot 8. The neighbouring slots 3 and 7 are checked to show
// that the restore hands out no more than was bought.
TEST(StoreInventory, APurchaseIsInThePlayersHandsAndOwnedAgainOnTheNextStart) {
    ShopRun run(coinsAndKeys(5000), /*ledger=*/true, /*kitPlayer=*/true);
    run.inventory().BuyTools(0);
    EXPECT_TRUE(run.player->slot(2).haveWeapon);
    run.run(0.5);
    EXPECT_EQ(run.player->weapons->currentWeapon, 2) << "the hacking tool is selected";

    run.inventory().BuyWeapons(1);
    // equipPlayer makes a new KitPlayer here before the first frame, so a filled slot must come
    // from the save and not from the old player. Pointers taken from the old player are dead
    // afterwards.
    run.restart();
    EXPECT_TRUE(run.player->slot(2).haveWeapon) << "a fresh player gets his tool back";
    EXPECT_TRUE(run.player->slot(8).haveWeapon);
    EXPECT_FALSE(run.player->slot(3).haveWeapon);
    EXPECT_FALSE(run.player->slot(7).haveWeapon);
    run.run(0.5);
    EXPECT_EQ(run.player->weapons->currentWeapon, 8) << "the highest owned weapon is selected last";
}

TEST(StoreInventory, TheIndicatorMarksTheFirstGapAfterAnUnbrokenRunOfPurchases) {
    struct Case {
        std::vector<std::pair<std::string, int>> keys;
        int indicated;  // -1: none
    };
    const Case cases[] = {
        {{}, 0},
        {{{"Tool0", 1}, {"Tool1", 0}, {"Tool2", 1}}, 1},
        {{{"Tool1", 1}, {"Tool2", 1}, {"Tool3", 1}}, 0},
        {{{"Tool0", 1}, {"Tool1", 1}, {"Tool2", 1}, {"Tool3", 1}}, -1},
        {{{"Tool0", 1}, {"Tool1", 2}}, -1},  // an edited save before the first gap
    };
    // In the second row tool 0 is owned and tool 1 is not, so tool 1 is marked although tool 2 is
    // owned. In the last row the value 2 neither continues the run nor counts as a gap, so nothing
    // is marked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.indicated);
        ShopRun run(coinsAndKeys(0, c.keys));
        // With indicated at -1 the comparison is false for each i, so all four indicators must be
        // hidden.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(run.showing("Shop/Tool" + std::to_string(i) + "/Next"), i == c.indicated)
                << "tool " << i;
    }
}

TEST(StoreInventory, CollectingCountsTheKindsZeroToNineAndPersistsThem) {
    ShopRun run(coinsAndKeys(0, {{"Item9", 2}}));
    EXPECT_EQ(run.text("Shop/Count9"), "2") << "counts are read on the first frame";
    run.inventory().CollectItems(9);
    run.inventory().CollectItems(0);
    run.inventory().CollectItems(10);
    run.inventory().CollectItems(-1);
    EXPECT_EQ(run.store().getInt("Item9"), 3);
    EXPECT_EQ(run.text("Shop/Count9"), "3");
    EXPECT_EQ(run.store().getInt("Item0"), 1);
    EXPECT_FALSE(run.store().hasKey("Item10"));
    EXPECT_FALSE(run.store().hasKey("Item-1"));
    // Four calls but two lines: the refused kinds 10 and -1 do not log it.
    EXPECT_EQ(run.log.count("It's Working..."), 2);
}

TEST(StoreInventory, SellingPaysTheValueOnceThenShowsThePopup) {
    ShopRun run(coinsAndKeys(0, {{"Item3", 2}}));
    // Clearing drops the lines of the start, so the counts and positions below belong to the sale
    // alone.
    run.log.clear();
    run.inventory().SellItems(3);
    EXPECT_EQ(run.store().getInt("Item3"), 1);
    EXPECT_EQ(run.text("Shop/Count3"), "1");
    EXPECT_EQ(run.coins(), 250);
    EXPECT_EQ(run.log.count("Out of else Part"), 10);
    // "<count left> <kind asked> <kind>", then the sale.
    const auto& lines = run.log.lines();
    // Gives the index of the first line with exactly this text, or -1. The ASSERT_GE below
    // matters: with the count line missing, -1 + 1 would match an "Item Sold" at index 0.
    auto at = [&](const std::string& text) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text == text) return static_cast<int>(i);
        return -1;
    };
    ASSERT_GE(at("1 3 3"), 0);
    EXPECT_EQ(at("Item Sold"), at("1 3 3") + 1);

    run.inventory().SellItems(3);
    EXPECT_EQ(run.coins(), 500);
    EXPECT_FALSE(run.showing("Shop/SellPopup"));
    run.inventory().SellItems(3);
    EXPECT_EQ(run.coins(), 500) << "nothing left to sell pays nothing";
    EXPECT_EQ(run.store().getInt("Item3"), 0);
    EXPECT_TRUE(run.showing("Shop/SellPopup"));
    run.inventory().SellItems(12);
    EXPECT_EQ(run.coins(), 500);
}

TEST(StoreInventory, TheStolenCarSellsForAThousandAndSellingWithoutALedgerPaysNothing) {
    {
        // The inner block destroys this run before the next one is built, because inventory() goes
        // through a single static store.
        ShopRun run(coinsAndKeys(0, {{"Item9", 1}}));
        run.inventory().SellItems(9);
        EXPECT_EQ(run.coins(), 1000);
    }
    ShopRun run(coinsAndKeys(0, {{"Item9", 1}}), /*ledger=*/false);
    run.inventory().SellItems(9);
    EXPECT_EQ(run.store().getInt("Item9"), 0) << "the unit still goes";
    EXPECT_EQ(run.coins(), 0);
    EXPECT_FALSE(run.log.contains("Item Sold"));
}

TEST(StoreInventory, CoinGrantsAddFixedAmounts) {
    ShopRun run(coinsAndKeys(10));
    run.inventory().AddMoney50();
    run.inventory().AddMoney100();
    run.inventory().Reward_2x();
    run.inventory().Reward_2x();
    EXPECT_EQ(run.coins(), 10 + 50 + 100 + 250 + 250);
    ShopRun none(coinsAndKeys(10), /*ledger=*/false);
    none.inventory().Reward_2x();
    EXPECT_EQ(none.coins(), 10);
}

// The message reaches LootItem, whose collect hook calls CollectItems(2) on the link, and the link
// passes it on to the inventory. The second PickUpItem must add nothing, so the count is 1 and the
// one sale pays 200.
TEST(StoreInventory, LootTakenInAMissionIsCountedOnceThroughItsLink) {
    ShopRun run;
    SceneObject* laptop = run.engine.createObject("Laptop");
    laptop->setTag("Usable");
    auto* loot = laptop->addComponent<LootItem>();
    SceneObject* link = run.engine.createObject("Link");
    link->addComponent<InventoryLink>();
    loot->collect.addBinding(
        {Ref<SceneObject>(link), "InventoryLink", "CollectItems", Value(2), {}});
    run.frame();
    laptop->sendMessage("PickUpItem", Value(Ref<SceneObject>(laptop)));
    laptop->sendMessage("PickUpItem", Value(Ref<SceneObject>(laptop)));
    run.frame();
    EXPECT_EQ(run.store().getInt("Item2"), 1);
    EXPECT_EQ(run.text("Shop/Count2"), "1");
    run.inventory().SellItems(2);
    EXPECT_EQ(run.coins(), 200);
}

// The save holds no loot here, yet ActiveSell enables all ten buttons: the switch does not depend
// on the counts.
TEST(StoreInventory, SellButtonsSwitchTogether) {
    ShopRun run;
    run.inventory().InactiveSell();
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(run.button("Shop/Sell" + std::to_string(i))->interactable);
    run.inventory().ActiveSell();
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(run.button("Shop/Sell" + std::to_string(i))->interactable);
}

TEST(StoreInventory, TheCarDeliveryWinsTheMissionWithoutTouchingTheLoot) {
    ShopRun run([](SettingsStore& s) {
        s.setInt(keys::SelectedLevel, 4);
        s.setInt(keys::TotalLevelsUnlocked, 4);
    });
    run.run(4);
    run.inventory().SaveCarInInventory();
    run.run(2.1);
    EXPECT_TRUE(run.showing("Canvas/Complete"));
    // The preset stores no coins, so the balance is the mission's reward alone. Kind 9 is the
    // stolen car of the sale test; its key must stay absent after the delivery.
    EXPECT_EQ(run.coins(), rewardOf(4));
    EXPECT_FALSE(run.store().hasKey("Item9"));
}

TEST(StoreInventory, AReloadedScenesInventoryTakesOver) {
    ShopRun run;
    // Kept for comparing addresses only: the restart replaces the scene it belongs to, so it must
    // not be dereferenced after that.
    StoreInventory* first = StoreInventory::store.get();
    ASSERT_NE(first, nullptr);
    run.restart();
    ASSERT_NE(StoreInventory::store.get(), nullptr);
    EXPECT_NE(StoreInventory::store.get(), first);
    EXPECT_TRUE(StoreInventory::store->running());
}

}  // namespace
}  // namespace heist::test
