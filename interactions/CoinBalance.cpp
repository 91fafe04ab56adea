/*
 * Polls the ledger each frame and rewrites the label only when the balance changed.
 */
#include "interactions/CoinBalance.h"

#include "platform/core/Engine.h"
#include "platform/ui/TextLabel.h"
#include "progress/StoreScriptHandler.h"

namespace heist {

void CoinBalance::onEnable() {
    // No match for a balance of 0 or more, so enabling redraws the text.
    shown_ = -1;
    refresh();
}

void CoinBalance::onUpdate() {
    refresh();
}

void CoinBalance::refresh() {
    StoreScriptHandler* ledger = StoreScriptHandler::storeScript.get();
    auto* label = getComponent<TextLabel>();
    // Leaves shown_ alone, so the text is written once both exist.
    if (!ledger || !label) return;
    int coins = ledger->getTotalEarnedCoins();
    if (coins == shown_) return;
    shown_ = coins;
    label->setText(prefix + std::to_string(coins));
}

void CoinBalance::reflect(TypeBuilder<CoinBalance>& t) {
    t.field("prefix", &CoinBalance::prefix);
}

}  // namespace heist
