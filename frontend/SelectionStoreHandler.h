#pragma once
// SelectionStoreHandler: the character store view of the main menu. The player steps through
// a row of character models, sees the coin price of a locked one, buys it with coins and
// chooses an owned one, which leads on to the mission selection.
//
// Ownership: "UnlockedPlayer" + i = 1; the first character is always owned. The choice is
// stored as "currentSelectedPlayer". Prices come from the coin ledger's `costOfProduct`.
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"
#include "platform/ui/TextLabel.h"

namespace heist {

class SelectionStoreHandler : public ScriptComponent {
public:
    /// The live store; every new store takes it.
    static inline Ref<SelectionStoreHandler> instance;

    /// The character models, position = character index; only the displayed one is active.
    std::vector<Ref<SceneObject>> objectSelected;
    /// Index of the character on display.
    int currentSelected = 0;
    Ref<SceneObject> leftButton;
    Ref<SceneObject> rightButton;
    Ref<SceneObject> selectPlayer;
    Ref<SceneObject> buyPlayer;
    Ref<SceneObject> costOfPlayer;
    Ref<TextLabel> costOfPlayerText;
    Ref<SceneObject> notEnoughCoins;

    void onCreate() override;
    void onFirstFrame() override;

    /// Browse: true steps right, false steps left.
    void leftRightState(bool temp);
    /// Buys the displayed character when the balance covers its price; else shows the pop-up.
    void buyProduct();
    /// Chooses the displayed character and opens the mission selection.
    void selectedPlayer();

    static void reflect(TypeBuilder<SelectionStoreHandler>& t);

private:
    void refreshArrows();
    void refreshBuySelect();
    void showModel(int index, bool on);
    int count() const { return static_cast<int>(objectSelected.size()); }
};

}  // namespace heist
