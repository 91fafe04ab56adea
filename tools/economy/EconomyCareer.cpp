/*
 * Plays the missions in order on one save and records what each does to the player's money and
 * purchases. For each mission the save is read when play begins, from inside the running game, and
 * again from the settings file once the run is over; the difference shows what was bought. A won
 * mission is then played once more on a scratch copy of the save, to learn what a replay pays
 * without changing the career itself. The shop's items are read during the first mission whose
 * play begins and shared by the later ones.
 */
#include "tools/economy/EconomyCareer.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>

#include "interactions/StoreInventory.h"
#include "mission/MissionPlan.h"
#include "platform/core/Engine.h"
#include "platform/core/Interrupt.h"
#include "platform/store/SqliteSettingsStore.h"
#include "platform/ui/TextLabel.h"
#include "progress/SavedKeys.h"
#include "progress/StoreScriptHandler.h"
#include "tools/bot/BotCommand.h"
#include "tools/bot/BotMission.h"

namespace fs = std::filesystem;

namespace heist {

namespace {

/// What a save holds of the economy at one moment.
struct SaveState {
    int coins = 0;
    int loot = 0;  ///< sale value of the loot held
    // One entry per shop item, in the order of the item list passed to readSave.
    std::vector<bool> owned;

    // Loot counts at its sale value, so it makes no difference here whether a mission's gains were
    // already sold.
    [[nodiscard]] int atHand() const { return coins + loot; }
};

std::string ownedKey(const ShopItem& item) {
    switch (item.kind) {
        case ShopItem::Kind::Tool:
            return keys::indexed(keys::Tool, item.index);
        case ShopItem::Kind::Weapon:
            return keys::indexed(keys::Weapon, item.index);
        case ShopItem::Kind::Character:
            return keys::indexed(keys::UnlockedPlayer, item.index);
    }
    return {};
}

SaveState readSave(SettingsStore& s, const std::vector<ShopItem>& items) {
    SaveState st;
    st.coins = s.getInt(keys::TotalCoinsEarned, 0);
    // A negative stored count is taken as 0. Two pieces of a kind priced 50 add 100 to the loot.
    for (int i = 0; i < StoreInventory::kLootKinds; ++i)
        st.loot += std::max(0, s.getInt(keys::indexed(keys::Item, i), 0)) *
                   StoreInventory::items_Price[static_cast<std::size_t>(i)];
    for (const ShopItem& item : items) st.owned.push_back(s.getInt(ownedKey(item), 0) == 1);
    return st;
}

SaveState readSaveFile(const std::string& dataDir, const std::vector<ShopItem>& items) {
    auto store = SqliteSettingsStore::openForReading((fs::path(dataDir) / "settings.db").string());
    return readSave(*store, items);
}

// A missing row, child or label gives an empty string, which readShelf takes as nothing shown.
std::string labelText(const SceneObject* row, const char* child) {
    const SceneObject* o = row ? row->find(child) : nullptr;
    const TextLabel* label = o ? o->getComponent<TextLabel>() : nullptr;
    return label ? label->text : std::string();
}

/// One shelf of the heist shop: the names and shown prices from its rows (the parents of the
/// inventory's buy buttons), the prices from what the inventory charges.
template <std::size_t N>
void readShelf(ShopItem::Kind kind, const char* what, const std::vector<Ref<UiButton>>& buttons,
               const std::array<int, N>& prices, CareerEconomy& c) {
    for (std::size_t i = 0; i < N; ++i) {
        ShopItem item;
        item.kind = kind;
        item.index = static_cast<int>(i);
        item.price = prices[i];
        // A fallback such as "tool 1", kept when the row has no name to read.
        item.name = std::string(what) + " " + std::to_string(i);
        const UiButton* button = i < buttons.size() ? buttons[i].get() : nullptr;
        const SceneObject* row = button ? button->object().parent() : nullptr;
        if (std::string name = labelText(row, "Name"); !name.empty()) item.name = name;
        const std::string shown = labelText(row, "Price");
        // A non-empty text can only have come from an existing row, so `row` is not null inside
        // this branch.
        if (!shown.empty() && shown != std::to_string(item.price))
            c.warnings.push_back("the heist shop shows " + shown + " coins for the " + item.name +
                                 " (" + row->path() + "/Price) but charges " +
                                 std::to_string(item.price));
        c.items.push_back(item);
    }
}

void readShop(CareerEconomy& c) {
    // Stands in for the button lists when there is no inventory: items are then still listed with
    // their charged prices, under fallback names.
    static const std::vector<Ref<UiButton>> none;
    const StoreInventory* inv = StoreInventory::store.get();
    readShelf(ShopItem::Kind::Tool, "tool", inv ? inv->toolButtons : none,
              StoreInventory::toolPrices, c);
    readShelf(ShopItem::Kind::Weapon, "weapon", inv ? inv->weaponButtons : none,
              StoreInventory::weaponPrices, c);
    if (!inv) c.warnings.push_back("the gameplay scene has no heist inventory");
    // The character store's prices are the ledger's; the first character is free.
    if (const StoreScriptHandler* ledger = StoreScriptHandler::storeScript.get()) {
        for (std::size_t i = 0; i < ledger->costOfProduct.size(); ++i) {
            // Entries without a price are left out, but the index stays the position in the
            // ledger, since the ownership key is built from it.
            if (ledger->costOfProduct[i] <= 0) continue;
            ShopItem item;
            item.kind = ShopItem::Kind::Character;
            item.index = static_cast<int>(i);
            item.price = ledger->costOfProduct[i];
            item.name = "character " + std::to_string(i);
            c.items.push_back(item);
        }
    }
}

/// Marks the tools the mission's plan buys as needed by it (when no earlier mission does).
void readPlan(Engine& engine, SceneObject& mission, int index, CareerEconomy& c) {
    for (const PlanStep& step : missionPlan(engine, mission)) {
        if (step.kind != PlanStepKind::Buy) continue;
        // The first mission to claim a tool keeps it. If missions 2 and 5 both buy tool 1,
        // neededBy stays 2, and a replay of mission 2 changes nothing.
        for (ShopItem& item : c.items)
            if (item.kind == ShopItem::Kind::Tool && item.index == step.tool && item.neededBy < 0)
                item.neededBy = index;
    }
}

/// Plays mission `m` on the save in `dataDir`; `before` is the save as its play began.
BotResult play(const CareerOptions& o, int m, const std::string& dataDir, CareerEconomy& c,
               std::optional<SaveState>& before) {
    BotMissionOptions bo;
    bo.mission = m;
    bo.seed = o.seed;
    bo.seeded = true;
    bo.dataDir = dataDir;
    bo.contentDir = o.contentDir;
    bo.onPlay = [&](Engine& engine, SceneObject& mission) {
        // The items must be read first: readPlan marks them and readSave makes one ownership entry
        // for each. They are read once, so their order and number hold for the whole career.
        if (c.items.empty()) readShop(c);
        readPlan(engine, mission, m, c);
        before = readSave(engine.settings(), c.items);
    };
    // If play never begins, the callback does not run and `before` stays empty, which callers must
    // check.
    return playMission(bo);
}

}  // namespace

// A lost mission does not end the career; the next one goes on with whatever the save then holds.
// An interrupt stops it before the next mission or replay, and the results so far are returned.
CareerEconomy playCareer(const CareerOptions& o, std::ostream& progress) {
    CareerEconomy c;
    c.seed = o.seed;
    c.freshSave = o.freshSave;
    for (int m = 0; m < o.missions && !interruptSignal(); ++m) {
        std::optional<SaveState> before;
        const BotResult r = play(o, m, o.dataDir, c, before);
        const SaveState after = readSaveFile(o.dataDir, c.items);
        MissionEconomy e;
        e.mission = m;
        e.name = r.name;
        e.played = r.played;
        e.won = r.won;
        e.why = r.why;
        // Without a reading from the start of play, the final values are used, so the mission
        // shows no change.
        e.coinsBefore = before ? before->coins : after.coins;
        e.lootBefore = before ? before->loot : after.loot;
        e.coins = after.coins;
        e.loot = after.loot;
        e.earned = r.earned;
        e.spent = r.spent;
        e.owned = after.owned;
        // Both ownership lists follow the order of c.items, so the same index means the same item.
        // Without `before` the loop does not run and nothing counts as bought.
        for (std::size_t i = 0; i < c.items.size() && before; ++i)
            if (after.owned[i] && !before->owned[i]) e.bought.push_back(c.items[i].name);
        std::string line = resultLine(r);
        // One more play of it, on a copy of the save it left: what a replay pays.
        if (r.won && !interruptSignal()) {
            const fs::path copy = fs::path(o.scratchDir) / ("after-" + std::to_string(m));
            std::error_code ec;
            // Clears what an earlier run may have left, since fs::copy reports an error for files
            // that already exist unless told to overwrite or skip them.
            fs::remove_all(copy, ec);
            fs::copy(o.dataDir, copy, fs::copy_options::recursive, ec);
            if (ec) {
                e.replayWhy = "the save could not be copied: " + ec.message();
            } else {
                std::optional<SaveState> replayBefore;
                const BotResult again = play(o, m, copy.string(), c, replayBefore);
                const SaveState replayAfter = readSaveFile(copy.string(), c.items);
                // Tool purchases are added back so that the figure is what the mission paid, not
                // what was left over. With 150 at hand before, 230 after and 30 spent, the replay
                // pays 110.
                if (again.won && replayBefore)
                    e.replayPays = replayAfter.atHand() - replayBefore->atHand() + again.spent;
                else
                    e.replayWhy = again.played ? "lost, " + again.why : again.why;
            }
            // The copy goes whatever the outcome; a failure to remove it is ignored.
            fs::remove_all(copy, ec);
            line += e.replayPays ? "; a replay pays " + std::to_string(*e.replayPays)
                                 : "; the replay did not count (" + e.replayWhy + ")";
        }
        progress << line << std::endl;
        c.missions.push_back(std::move(e));
    }
    return c;
}

}  // namespace heist
