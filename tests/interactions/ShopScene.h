#pragma once
// The gameplay scene of the mission tests with the heist inventory and its shop panels added:
// buy buttons with owned stamps and buy-next indicators for the four tools and five weapons,
// ten sell buttons with count labels, and the two refusal pop-ups. Paths: Shop/Tool<i>,
// Shop/Tool<i>/Owned, Shop/Tool<i>/Next, Shop/Weapon<i>/..., Shop/Sell<i>, Shop/Count<i>,
// Shop/BuyPopup, Shop/SellPopup.
#include <memory>
#include <sstream>
#include <string>

#include "interactions/InteractionsComponents.h"
#include "interactions/StoreInventory.h"
#include "tests/interactions/KitPlayer.h"
#include "tests/mission/MissionScene.h"

namespace heist::test {

inline std::string shopYaml() {
    std::ostringstream y;
    auto list = [&](const char* field, const char* prefix, int n, const char* suffix) {
        y << "        " << field << ": [";
        for (int i = 0; i < n; ++i) y << (i ? ", " : "") << "Shop/" << prefix << i << suffix;
        y << "]\n";
    };
    y << "  - name: Shop\n    components:\n      - type: StoreInventory\n";
    y << "        sellPopupPanel: Shop/SellPopup\n        buyPopupPanel: Shop/BuyPopup\n";
    list("toolButtons", "Tool", 4, "");
    list("ownedStamp", "Tool", 4, "/Owned");
    list("t_Indicator", "Tool", 4, "/Next");
    list("weaponButtons", "Weapon", 5, "");
    list("ownedStamp01", "Weapon", 5, "/Owned");
    list("w_Indicator", "Weapon", 5, "/Next");
    list("itemButtons", "Sell", 10, "");
    list("items_Text", "Count", 10, "");
    y << "    children:\n";
    y << "      - {name: BuyPopup, active: false}\n      - {name: SellPopup, active: false}\n";
    auto owned = [&](const char* prefix, int n) {
        for (int i = 0; i < n; ++i)
            y << "      - name: " << prefix << i << "\n        components: [{type: UiButton}]\n"
              << "        children:\n          - {name: Owned, active: false}\n"
              << "          - {name: Next, active: false}\n";
    };
    owned("Tool", 4);
    owned("Weapon", 5);
    for (int i = 0; i < 10; ++i) {
        y << "      - name: Sell" << i << "\n        components: [{type: UiButton}]\n";
        y << "      - name: Count" << i << "\n        components: [{type: TextLabel}]\n";
    }
    return y.str();
}

/// A mission run whose scene holds the shop; `preset` fills the save before the start.
struct ShopRun : MissionRun {
    static SceneOptions options(bool ledger) {
        registerInteractionsComponents();
        SceneOptions o;
        o.ledger = ledger;
        o.sceneExtra = shopYaml();
        return o;
    }
    explicit ShopRun(const std::function<void(SettingsStore&)>& preset = {}, bool ledger = true,
                     bool kitPlayer = false)
        : MissionRun(options(ledger), preset), withKit(kitPlayer) {
        equipPlayer();
        frame();
    }
    /// With a kit player: the scene's Player carries the player kit and 12 weapon slots.
    bool withKit = false;
    std::unique_ptr<KitPlayer> player;
    void equipPlayer() {
        if (withKit) player = std::make_unique<KitPlayer>(engine, at("Player"));
    }
    StoreInventory& inventory() { return *StoreInventory::store; }
    int coins() { return store().getInt(keys::TotalCoinsEarned); }
    UiButton* button(const std::string& path) {
        SceneObject* o = at(path);
        return o ? o->getComponent<UiButton>() : nullptr;
    }
    /// Starts the gameplay scene again, as the next start of the game does.
    void restart() {
        engine.loadSceneNow(2);
        equipPlayer();
        frame();
    }
};

inline auto coinsAndKeys(int coins, std::vector<std::pair<std::string, int>> keys = {}) {
    return [coins, keys](SettingsStore& s) {
        s.setInt(keys::TotalCoinsEarned, coins);
        for (const auto& [k, v] : keys) s.setInt(k, v);
    };
}

}  // namespace heist::test
