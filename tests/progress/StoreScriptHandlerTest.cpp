/*
 * Checks the coin ledger: the starting grant, price answers, list bounds, survival across scene
 * loads and calls by name. A small scene provider puts a ledger in each of two scenes, and the
 * fixture loads scene 0 so that the static storeScript points at the first one. The balance lives
 * in the engine's settings store, so the tests set and read it there as well as through the
 * ledger. The provider has to be set before the load, because the load builds the ledger that the
 * tests dereference.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "progress/ProgressComponents.h"
#include "progress/SavedKeys.h"
#include "progress/StoreScriptHandler.h"

namespace heist {
namespace {

// Every scene holds a ledger, as a front-end scene that is loaded again would.
class LedgerScenes : public SceneProvider {
public:
    int sceneCount() const override { return 2; }
    std::string sceneName(int i) const override { return "s" + std::to_string(i); }
    int sceneIndex(std::string_view n) const override { return n == "s0" ? 0 : n == "s1" ? 1 : -1; }
    bool build(int i, Engine& e, SceneObject& holder) override {
        // The index in the name lets a log message be traced to the ledger of one scene.
        auto* o = e.createObject("Ledger" + std::to_string(i), &holder);
        auto* l = o->addComponent<StoreScriptHandler>();
        l->rewardPerLevels = {300, 400};
        l->costOfProduct = {0, 1000};
        return true;
    }
};

struct Ledger : ::testing::Test {
    Engine engine;
    void SetUp() override {
        registerProgressComponents();
        engine.setSceneProvider(std::make_unique<LedgerScenes>());
        engine.loadSceneNow(0);
    }
    StoreScriptHandler& ledger() { return *StoreScriptHandler::storeScript; }
    // Asks the engine each time, because one test replaces the store and a reference kept from
    // before would be stale.
    SettingsStore& store() { return engine.settings(); }
};

TEST_F(Ledger, FirstLaunchGrantOverwritesOnceAndOnlyOnce) {
    struct Case {
        const char* what;
        bool flagSet;
        int balanceBefore;  // -1: key missing
        int expected;
    };
    const Case cases[] = {
        {"fresh installation", false, -1, 500},
        {"balance present but the flag missing: overwritten", false, 1234, 500},
        {"flag set, balance spent down to 0: left alone", true, 0, 0},
        {"flag set, balance kept", true, 730, 730},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets an empty store, so the flag and balance written by the case before cannot
        // leak in.
        engine.setSettings(std::make_unique<MemorySettingsStore>());
        if (c.flagSet) store().setInt(keys::FirstTimeComing, 1);
        if (c.balanceBefore >= 0) store().setInt(keys::TotalCoinsEarned, c.balanceBefore);
        ledger().firstTimeComing(500);
        // The default of -1 keeps a missing key apart from a balance of 0.
        EXPECT_EQ(store().getInt(keys::TotalCoinsEarned, -1), c.expected);
        EXPECT_EQ(store().getInt(keys::FirstTimeComing), 1);
        // A second start of the menu changes nothing.
        ledger().setTotalEarnedCoins(c.expected - 100);
        // The flag is set by now, so the grant must be skipped whatever the balance is. In the
        // third case the balance is 0 - 100 = -100, and even that is kept.
        ledger().firstTimeComing(500);
        EXPECT_EQ(ledger().getTotalEarnedCoins(), c.expected - 100);
    }
}

TEST_F(Ledger, BuyCurrentProductAnswersFromTheStoredBalanceAndDeductsNothing) {
    store().setInt(keys::TotalCoinsEarned, 1000);
    EXPECT_TRUE(ledger().buyCurrentProduct(1));  // exactly the price
    store().setInt(keys::TotalCoinsEarned, 999);
    EXPECT_FALSE(ledger().buyCurrentProduct(1));  // one coin short
    EXPECT_EQ(store().getInt(keys::TotalCoinsEarned), 999);
    EXPECT_TRUE(ledger().buyCurrentProduct(0));
}

TEST_F(Ledger, AnIndexOutsideTheListsIsReportedNotUndefined) {
    LogCapture log;
    // The balance is far above any listed price, so the refusal of product 5 below comes from the
    // bad index and not from a lack of coins. The cost returned for it is 0, which on its own
    // would look affordable.
    store().setInt(keys::TotalCoinsEarned, 1'000'000);
    EXPECT_EQ(ledger().getRewardOfLevel(1), 400);
    EXPECT_EQ(ledger().getRewardOfLevel(2), 0);
    EXPECT_EQ(ledger().getRewardOfLevel(-1), 0);
    EXPECT_EQ(ledger().returnCostOfProduct(5), 0);
    EXPECT_FALSE(ledger().buyCurrentProduct(5));
    EXPECT_EQ(log.count("rewardPerLevels"), 2);
    // One report comes from returnCostOfProduct(5) and one from buyCurrentProduct(5).
    EXPECT_EQ(log.count("no entry 5 in costOfProduct (it has 2)"), 2);
    EXPECT_TRUE(log.contains("Ledger0"));
}

TEST_F(Ledger, TheFirstLedgerWinsAndSurvivesLoadsCopiesRemoveThemselves) {
    StoreScriptHandler* first = &ledger();
    EXPECT_TRUE(first->object().persistent());
    store().setInt(keys::TotalCoinsEarned, 42);
    // Each load builds another ledger, including one for scene 0, where the first came from. The
    // two steps give the requested load and the copy's removal time to finish before the checks.
    for (int scene : {1, 0, 1}) {
        engine.loadScene(scene);
        engine.step(1.0 / 60);
        engine.step(1.0 / 60);
        EXPECT_EQ(StoreScriptHandler::storeScript.get(), first);
        EXPECT_TRUE(engine.sceneRoots().empty()) << "the copy must be gone";
    }
    EXPECT_EQ(engine.persistentRoots().size(), 1u);
    EXPECT_EQ(first->getTotalEarnedCoins(), 42);
}

TEST_F(Ledger, BalanceOperationsAreCallableByName) {
    const TypeInfo* t = TypeRegistry::global().find("StoreScriptHandler");
    ASSERT_NE(t, nullptr);
    // Goes through the type registry with a wrapped value, as a caller that knows only the
    // operation's name would.
    t->op("setTotalEarnedCoins")->call(ledger(), Value(75));
    EXPECT_EQ(store().getInt(keys::TotalCoinsEarned), 75);
    ledger().addCoins(-25);
    EXPECT_EQ(store().getInt(keys::TotalCoinsEarned), 50);
}

}  // namespace
}  // namespace heist
