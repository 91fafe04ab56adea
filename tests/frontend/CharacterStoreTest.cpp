// The character store: browsing, prices, buying with coins and choosing a character.
#include <gtest/gtest.h>

#include "FrontendFixture.h"
#include "MenuScene.h"
#include "frontend/MainMenu_Manager.h"
#include "frontend/SelectionStoreHandler.h"
#include "platform/ui/TextLabel.h"

namespace heist {
namespace {

// The fixture's ledger prices characters 0..3 at 0, 1000, 2000 and 3500 coins.
struct Store : test::FrontendTest {
    // The menu gets a frame of its own before the store object is switched on, so the store's
    // first frame comes after the menu's. A negative balance means "leave the stored coins alone",
    // which lets a test come back to the store with what it had; 0 is a real, empty purse.
    void openStore(int balance = -1) {
        start({"", test::menuScene(), ""}, test::kBootstrap, 1);
        frames(1);
        // Written after the menu's first frame, so the menu's labels can still show an earlier
        // balance at this point.
        if (balance >= 0) engine.settings().setInt("TotalCoinsEarned", balance);
        at("Store").setActive(true);
        frames(1);  // the store's first frame
    }
    SelectionStoreHandler& store() { return comp<SelectionStoreHandler>("Store"); }
    /// Which of left, right, select, buy and price are showing, as "LRSBP" letters.
    std::string controls() {
        // A hidden control leaves a dash instead of being dropped, so the result is five
        // characters long and each letter keeps its place. Character 0 when owned reads "-RS--":
        // no left arrow, no buy button, no price.
        std::string s;
        for (auto [name, letter] : {std::pair{"Store/Left", 'L'},
                                    {"Store/Right", 'R'},
                                    {"Store/Select", 'S'},
                                    {"Store/Buy", 'B'},
                                    {"Store/Price", 'P'}})
            s += shown(name) ? letter : '-';
        return s;
    }
    int coins() { return engine.settings().getInt("TotalCoinsEarned", 0); }
};

TEST_F(Store, ANewInstallationOwnsTheFirstCharacter) {
    // No balance and no unlock flag are written here, so the 1 read below must have been stored by
    // the code under test.
    openStore();
    EXPECT_EQ(engine.settings().getInt("UnlockedPlayer0", 0), 1);
    EXPECT_EQ(controls(), "-RS--");
    EXPECT_EQ(SelectionStoreHandler::instance.get(), &store());
}

TEST_F(Store, BrowsingShowsOneModelAndThePriceOfLockedCharacters) {
    openStore();
    store().leftRightState(true);
    EXPECT_EQ(controls(), "LR-BP");
    EXPECT_EQ(comp<TextLabel>("Store/Price/Amount").text, "1000");
    EXPECT_FALSE(at("Models/M0").activeSelf());
    EXPECT_TRUE(at("Models/M1").activeSelf());
    store().leftRightState(false);
    EXPECT_EQ(controls(), "-RS--") << "back at the first character the left arrow hides again";
    // Three steps from character 0 reach character 3, the last of the four.
    for (int i = 0; i < 3; ++i) store().leftRightState(true);
    EXPECT_EQ(controls(), "L--BP") << "the right arrow hides at the last character";
    EXPECT_EQ(comp<TextLabel>("Store/Price/Amount").text, "3500");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(at("Models/M" + std::to_string(i)).activeSelf(), i == 3);
    // Past the end of the row (a stray call; the arrow is hidden) nothing moves.
    store().leftRightState(true);
    EXPECT_EQ(store().currentSelected, 3);
    EXPECT_TRUE(log.contains("cannot step right from character 3 of 4"));
}

TEST_F(Store, BuyingNeedsTheWholePriceAndDeductsIt) {
    struct Case {
        int character;
        int balance;
        bool bought;
        int after;
    };
    // The cases share one engine and therefore one set of settings, so each must put back whatever
    // it depends on.
    const Case cases[] = {
        {1, 1000, true, 0},    // exactly the price
        {1, 999, false, 999},  // one coin short
        {2, 2500, true, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.character) + " with " + std::to_string(c.balance));
        // The first case leaves character 1 bought; without this reset the second would find it
        // owned, with nothing left to buy.
        engine.settings().setInt("UnlockedPlayer" + std::to_string(c.character), 0);
        openStore(c.balance);
        for (int i = 0; i < c.character; ++i) store().leftRightState(true);
        // The label is compared with its own earlier text because a refused purchase must leave it
        // untouched, whether or not it matches the balance set by openStore.
        const std::string labelBefore = comp<TextLabel>("UI/Main/Coins").text;
        store().buyProduct();
        EXPECT_EQ(coins(), c.after);
        EXPECT_EQ(shown("Store/NotEnough"), !c.bought);
        EXPECT_EQ(engine.settings().getInt("UnlockedPlayer" + std::to_string(c.character), 0),
                  c.bought ? 1 : 0);
        // Dropping the first two letters ignores the arrows, which depend on the position in the
        // row and not on ownership.
        EXPECT_EQ(controls().substr(2), c.bought ? "S--" : "-BP");
        EXPECT_EQ(comp<TextLabel>("UI/Main/Coins").text,
                  c.bought ? std::to_string(c.after) : labelBefore)
            << "the menu's labels follow a purchase";
    }
    // Buying unlocks a character but does not choose it; that key is written by selectedPlayer.
    EXPECT_FALSE(engine.settings().hasKey("currentSelectedPlayer"));
}

TEST_F(Store, AnOwnedCharacterStaysOwnedOnTheNextVisit) {
    openStore(1500);
    store().leftRightState(true);
    store().buyProduct();
    // Reloads the scene without touching the coins, so ownership and the 1500 - 1000 = 500 left
    // over must both come from the settings.
    openStore();
    store().leftRightState(true);
    EXPECT_EQ(controls(), "LRS--");
    EXPECT_EQ(coins(), 500);
}

TEST_F(Store, ChoosingACharacterStoresItAndOpensTheMissionSelection) {
    // Ownership is set directly, so this test needs neither coins nor a purchase.
    engine.settings().setInt("UnlockedPlayer2", 1);
    openStore();
    store().leftRightState(true);
    store().leftRightState(true);
    // Clearing here ties the analytics line checked below to the choice itself, not to opening the
    // store.
    log.clear();
    store().selectedPlayer();
    // The default of -1 tells a missing key from a stored character 0.
    EXPECT_EQ(engine.settings().getInt("currentSelectedPlayer", -1), 2);
    EXPECT_TRUE(shown("UI/Levels"));
    EXPECT_FALSE(shown("UI/Main"));
    EXPECT_TRUE(comp<MainMenu_Manager>("Menu").inLevelSelectionView());
    EXPECT_TRUE(log.contains("Analytics: level_startedPlay _"));
}

}  // namespace
}  // namespace heist
