#pragma once
// StoreScriptHandler: the coin ledger. Owns the coin balance ("TotalCoinsEarned") and the two
// price lists of the economy; every change of the balance in the game goes through it.
//
// Long-lived: the first ledger to be created registers in `storeScript` and is kept across
// scene loads; any later copy removes the object it sits on. Every read of the balance goes
// to the store; `totalEarnedCoins` only mirrors the last value read or written.
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class StoreScriptHandler : public ScriptComponent {
public:
    /// Coins paid for completing mission i (0-based mission index); one entry per mission.
    std::vector<int> rewardPerLevels;
    /// Coin price of character i of the character store; one entry per character.
    std::vector<int> costOfProduct;

    /// The one live ledger (null before it is created or once it is gone).
    static inline Ref<StoreScriptHandler> storeScript;

    void onCreate() override;

    /// First-launch grant: unless "FirstTimeComing_1" is already set, sets it and then
    /// overwrites the balance with `temp` coins.
    void firstTimeComing(int temp);
    /// Writes `temp` as the balance. No range check.
    void setTotalEarnedCoins(int temp);
    /// The balance as stored (0 when missing).
    int getTotalEarnedCoins();
    /// Coins for mission `temp`; 0, with an error logged, for an index the list lacks.
    int getRewardOfLevel(int temp);
    /// Whether the balance covers character `temp`'s price. Deducts nothing. False, with an
    /// error logged, for an index the price list lacks.
    bool buyCurrentProduct(int temp);
    /// Price of character `temp`; 0, with an error logged, for an index the list lacks.
    int returnCostOfProduct(int temp);

    /// Adds `amount` (may be negative) to the stored balance: get, then set.
    void addCoins(int amount);

    static void reflect(TypeBuilder<StoreScriptHandler>& t);

private:
    int totalEarnedCoins = 0;
};

}  // namespace heist
