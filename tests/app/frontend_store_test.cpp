// The character store end to end: buying with exactly the price, one coin short, and choosing.
#include <gtest/gtest.h>

#include "FrontendGame.h"

namespace heist {
namespace {

constexpr const char* kStore = "SelectionScene/Canvas";

struct FrontendStore : test::FrontendGame {
    /// The menu with `coins` in the balance and the store open on character 1.
    void openStoreOnSecondCharacter(int coins) {
        boot("1");
        frames(1);  // first-launch grant
        engine->settings().setInt("TotalCoinsEarned", coins);
        click("Canvas/SafeArea/MainMenu/Characters");
        frames(1);
        ASSERT_TRUE(shown(kStore));
        click(std::string(kStore) + "/Right");
        ASSERT_TRUE(shown("Characters/Character1"));
        ASSERT_EQ(text(std::string(kStore) + "/Price/Amount"), "1000");
    }
};

TEST_F(FrontendStore, ExactlyThePriceBuysTheCharacterAndLeavesNothing) {
    openStoreOnSecondCharacter(1000);
    click(std::string(kStore) + "/Buy");
    EXPECT_EQ(stored("TotalCoinsEarned"), 0);
    EXPECT_EQ(stored("UnlockedPlayer1"), 1);
    EXPECT_TRUE(shown(std::string(kStore) + "/Select"));
    EXPECT_FALSE(shown(std::string(kStore) + "/Buy"));
    EXPECT_EQ(text(std::string(kStore) + "/Coins/Amount"), "0");
    EXPECT_EQ(text("Canvas/SafeArea/MainMenu/Coins/Amount"), "0");

    // Choosing it opens the mission selection and closes the store view.
    click(std::string(kStore) + "/Select");
    EXPECT_EQ(stored("currentSelectedPlayer"), 1);
    EXPECT_TRUE(shown("Canvas/SafeArea/LevelSelection"));
    EXPECT_FALSE(shown("SelectionScene"));
    EXPECT_FALSE(shown("Characters")) << "the models go with the store view";
}

TEST_F(FrontendStore, OneCoinShortShowsThePopUpAndWritesNothing) {
    openStoreOnSecondCharacter(999);
    click(std::string(kStore) + "/Buy");
    EXPECT_TRUE(shown(std::string(kStore) + "/NotEnoughCoins"));
    EXPECT_EQ(stored("TotalCoinsEarned"), 999);
    EXPECT_FALSE(engine->settings().hasKey("UnlockedPlayer1"));
    EXPECT_TRUE(shown(std::string(kStore) + "/Buy"));
    click(std::string(kStore) + "/NotEnoughCoins/Ok");
    EXPECT_FALSE(shown(std::string(kStore) + "/NotEnoughCoins"));
    // Back to the main panel.
    click(std::string(kStore) + "/Back");
    EXPECT_FALSE(shown("SelectionScene"));
    EXPECT_TRUE(shown("Canvas/SafeArea/MainMenu"));
}

}  // namespace
}  // namespace heist
