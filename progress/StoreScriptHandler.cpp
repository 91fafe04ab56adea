#include "progress/StoreScriptHandler.h"

#include <string>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "progress/SavedKeys.h"

namespace heist {

namespace {
// The lists come from scene data: an index outside them is a content fault, reported with
// the object so it can be found, never undefined behaviour.
bool inList(const std::vector<int>& list, int index, const char* listName,
            const StoreScriptHandler& self) {
    if (index >= 0 && static_cast<std::size_t>(index) < list.size()) return true;
    Log::error(std::string("StoreScriptHandler on ") + self.object().path() + ": no entry " +
               std::to_string(index) + " in " + listName + " (it has " +
               std::to_string(list.size()) + ")");
    return false;
}
}  // namespace

void StoreScriptHandler::onCreate() {
    if (StoreScriptHandler* live = storeScript.get(); live && live != this) {
        // A second copy (a scene that holds the ledger was loaded again): the first one wins.
        engine().destroy(&object());
        return;
    }
    storeScript = Ref<StoreScriptHandler>(this);
    engine().keepAcrossLoads(&object());
}

void StoreScriptHandler::firstTimeComing(int temp) {
    auto& s = engine().settings();
    if (s.getInt(keys::FirstTimeComing, 0) != 0) return;
    // The flag goes first: a crash between the two writes must not grant twice.
    s.setInt(keys::FirstTimeComing, 1);
    setTotalEarnedCoins(temp);
}

void StoreScriptHandler::setTotalEarnedCoins(int temp) {
    totalEarnedCoins = temp;
    engine().settings().setInt(keys::TotalCoinsEarned, temp);
}

int StoreScriptHandler::getTotalEarnedCoins() {
    totalEarnedCoins = engine().settings().getInt(keys::TotalCoinsEarned, 0);
    return totalEarnedCoins;
}

int StoreScriptHandler::getRewardOfLevel(int temp) {
    return inList(rewardPerLevels, temp, "rewardPerLevels", *this)
               ? rewardPerLevels[static_cast<std::size_t>(temp)]
               : 0;
}

bool StoreScriptHandler::buyCurrentProduct(int temp) {
    int balance = getTotalEarnedCoins();
    if (!inList(costOfProduct, temp, "costOfProduct", *this)) return false;
    return balance >= costOfProduct[static_cast<std::size_t>(temp)];
}

int StoreScriptHandler::returnCostOfProduct(int temp) {
    return inList(costOfProduct, temp, "costOfProduct", *this)
               ? costOfProduct[static_cast<std::size_t>(temp)]
               : 0;
}

void StoreScriptHandler::addCoins(int amount) {
    setTotalEarnedCoins(getTotalEarnedCoins() + amount);
}

void StoreScriptHandler::reflect(TypeBuilder<StoreScriptHandler>& t) {
    t.field("rewardPerLevels", &StoreScriptHandler::rewardPerLevels)
        .range(0, 1000000)
        .field("costOfProduct", &StoreScriptHandler::costOfProduct)
        .range(0, 1000000)
        .op("firstTimeComing", &StoreScriptHandler::firstTimeComing)
        .op("setTotalEarnedCoins", &StoreScriptHandler::setTotalEarnedCoins)
        .op("getTotalEarnedCoins", &StoreScriptHandler::getTotalEarnedCoins);
}

}  // namespace heist
