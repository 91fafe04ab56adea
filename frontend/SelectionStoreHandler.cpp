/*
 * Runs the browse, buy and choose steps of the character row, with currentSelected as the shared
 * index. Stepping moves that index, and refreshArrows then derives the arrows from it and calls
 * refreshBuySelect, which reads the ownership flag in the settings store and shows either the
 * select button or the price and buy button. Buying goes through the coin ledger, and choosing
 * stores the index and hands over to the main-menu controller. The ledger and the controller are
 * looked up at each use, and a missing one is reported instead of dereferenced.
 */
#include "frontend/SelectionStoreHandler.h"

#include "frontend/FieldCheck.h"
#include "frontend/MainMenu_Manager.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "progress/SavedKeys.h"
#include "progress/StoreScriptHandler.h"

namespace heist {

void SelectionStoreHandler::onCreate() {
    instance = Ref<SelectionStoreHandler>(this);
}

// Writes the first character's ownership before the row is checked, so the flag is stored even
// when the row is empty. The index is brought into range before refreshArrows, because the later
// calls use it without checking again.
void SelectionStoreHandler::onFirstFrame() {
    SettingsStore& store = engine().settings();
    const std::string first = keys::indexed(keys::UnlockedPlayer, 0);
    // A missing flag and a stored 0 both read as 0 here, so either becomes 1, while any other
    // stored value is left alone.
    if (store.getInt(first, 0) == 0) store.setInt(first, 1);
    if (count() == 0) {
        reportSceneFault(*this, "'objectSelected' lists no characters");
        return;
    }
    if (currentSelected < 0 || currentSelected >= count()) {
        reportSceneFault(*this, "currentSelected " + std::to_string(currentSelected) +
                                    " is outside the " + std::to_string(count()) +
                                    " characters; showing character 0");
        currentSelected = 0;
    }
    refreshArrows();
}

// With 4 characters, index 0 shows both arrows and then hides the left one, and index 3 hides the
// right one. With a single character both hiding steps apply, so neither arrow is left shown.
void SelectionStoreHandler::refreshArrows() {
    const int n = count();
    const int c = currentSelected;
    // At the last character the first step does not run: the left arrow keeps its state.
    if (c < n - 1) {
        setShown(leftButton, true, *this, "leftButton");
        setShown(rightButton, true, *this, "rightButton");
    }
    if (c == 0) setShown(leftButton, false, *this, "leftButton");
    if (c == n - 1) setShown(rightButton, false, *this, "rightButton");
    refreshBuySelect();
}

void SelectionStoreHandler::refreshBuySelect() {
    const int c = currentSelected;
    // Only a stored 1 counts as owned; a missing flag falls back to 0 and the character is offered
    // for sale.
    if (engine().settings().getInt(keys::indexed(keys::UnlockedPlayer, c), 0) == 1) {
        setShown(costOfPlayer, false, *this, "costOfPlayer");
        setShown(buyPlayer, false, *this, "buyPlayer");
        setShown(selectPlayer, true, *this, "selectPlayer");
        return;
    }
    setShown(costOfPlayer, true, *this, "costOfPlayer");
    setShown(buyPlayer, true, *this, "buyPlayer");
    setShown(selectPlayer, false, *this, "selectPlayer");
    // Without a ledger the buy button is already up, but the price label keeps whatever text it
    // had.
    StoreScriptHandler* ledger = StoreScriptHandler::storeScript.get();
    if (!ledger) {
        reportSceneFault(*this, "no coin ledger; the price is not shown");
        return;
    }
    if (TextLabel* price = required(costOfPlayerText, *this, "costOfPlayerText"))
        price->setText(std::to_string(ledger->returnCostOfProduct(c)));
}

// The index must already lie within the row, since it is not checked here. An empty entry is
// skipped, so a missing model does not stop the browsing.
void SelectionStoreHandler::showModel(int index, bool on) {
    if (SceneObject* model = objectSelected[static_cast<std::size_t>(index)].get())
        model->setActive(on);
}

// With 4 characters, stepping right from 3 gives 4 and stepping left from 0 gives -1; both are
// refused before any state changes.
void SelectionStoreHandler::leftRightState(bool temp) {
    const int next = currentSelected + (temp ? 1 : -1);
    // The arrows are hidden at the ends of the row; a call past an end (a script, a stray
    // binding) is refused rather than stepping off the row.
    if (next < 0 || next >= count()) {
        reportSceneFault(*this, std::string("cannot step ") + (temp ? "right" : "left") +
                                    " from character " + std::to_string(currentSelected) + " of " +
                                    std::to_string(count()));
        return;
    }
    // The old model is hidden while currentSelected still names it; moving the index first would
    // leave the old model on screen.
    showModel(currentSelected, false);
    currentSelected = next;
    refreshArrows();
    showModel(currentSelected, true);
}

void SelectionStoreHandler::buyProduct() {
    StoreScriptHandler* ledger = StoreScriptHandler::storeScript.get();
    if (!ledger) {
        reportSceneFault(*this, "no coin ledger; nothing can be bought");
        return;
    }
    const int c = currentSelected;
    // A refusal by the ledger leaves the balance, the ownership flag and the buttons as they were,
    // and only the pop-up appears.
    if (!ledger->buyCurrentProduct(c)) {
        setShown(notEnoughCoins, true, *this, "notEnoughCoins");
        return;
    }
    const int balance = ledger->getTotalEarnedCoins();
    const int price = ledger->returnCostOfProduct(c);
    // The price is taken off here, once the ledger has agreed: a balance of 500 and a price of 300
    // leave 200.
    ledger->setTotalEarnedCoins(balance - price);
    // These three calls set the same state as the owned branch of refreshBuySelect, so stepping
    // away and back shows the same buttons.
    setShown(costOfPlayer, false, *this, "costOfPlayer");
    setShown(buyPlayer, false, *this, "buyPlayer");
    setShown(selectPlayer, true, *this, "selectPlayer");
    engine().settings().setInt(keys::indexed(keys::UnlockedPlayer, c), 1);
    // Comes after the new balance is set, so the coin labels are refreshed from the reduced
    // amount.
    if (MainMenu_Manager* menu = MainMenu_Manager::mmsh.get())
        menu->updateCoins();
    else
        reportSceneFault(*this, "no main-menu controller; the coin labels are not refreshed");
}

void SelectionStoreHandler::selectedPlayer() {
    // Stored before the mission selection opens, so the choice is kept even if no controller is
    // there to open it.
    engine().settings().setInt(keys::CurrentSelectedPlayer, currentSelected);
    if (MainMenu_Manager* menu = MainMenu_Manager::mmsh.get())
        menu->showLevelSelection();
    else
        reportSceneFault(*this, "no main-menu controller; the mission selection does not open");
}

void SelectionStoreHandler::reflect(TypeBuilder<SelectionStoreHandler>& t) {
    using S = SelectionStoreHandler;
    // The range on currentSelected is only a wide bound; whether the index fits the actual row is
    // checked in onFirstFrame.
    t.field("objectSelected", &S::objectSelected)
        .field("currentSelected", &S::currentSelected)
        .range(0, 10000)
        .field("leftButton", &S::leftButton)
        .field("rightButton", &S::rightButton)
        .field("selectPlayer", &S::selectPlayer)
        .field("buyPlayer", &S::buyPlayer)
        .field("costOfPlayer", &S::costOfPlayer)
        .field("costOfPlayerText", &S::costOfPlayerText)
        .field("notEnoughCoins", &S::notEnoughCoins)
        .op("leftRightState", &S::leftRightState)
        .op("buyProduct", &S::buyProduct)
        .op("selectedPlayer", &S::selectedPlayer);
}

}  // namespace heist
