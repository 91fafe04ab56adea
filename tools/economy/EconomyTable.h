#pragma once
// The economy report's figures: what the career played, what the shop sells, and the replays a
// player needs to afford each item at each point of the career.
//
// "Coins at hand" are the balance plus the sale value of the loot held (the pawn shop buys it
// from mission 1 on). A replay of a mission pays what one more play of it adds to the coins at
// hand: its reward plus the loot it yields, its tools already owned. The plays needed to
// afford an item after mission m are replays of the best-paying mission won up to m, counted
// from the coins at hand after m, each item on its own (buying one does not count against
// another).
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace heist {

struct ShopItem {
    enum class Kind { Tool, Weapon, Character };
    Kind kind = Kind::Tool;
    int index = 0;      ///< its index in its shop (tool 0 to 3, weapon 0 to 4, character)
    std::string name;   ///< as the shop shows it
    int price = 0;      ///< coins
    int neededBy = -1;  ///< the first mission whose plan buys it; -1: none does
};

struct MissionEconomy {
    int mission = 0;
    std::string name;
    bool played = false;
    bool won = false;
    std::string why;                  ///< what went wrong, when it was not won
    int coinsBefore = 0;              ///< balance when the mission's play began
    int lootBefore = 0;               ///< sale value of the loot held then
    int coins = 0;                    ///< balance after the mission
    int loot = 0;                     ///< sale value of the loot held after it
    int earned = 0;                   ///< coins in during the mission (reward, sales)
    int spent = 0;                    ///< coins out (tools)
    std::vector<std::string> bought;  ///< what the mission bought
    std::vector<bool> owned;          ///< per shop item: owned after the mission
    /// Coins at hand one replay of the mission adds, measured by playing it again on the save
    /// it left; nothing when the replay was not won (or not played).
    std::optional<int> replayPays;
    std::string replayWhy;  ///< why the replay did not count

    [[nodiscard]] int atHand() const { return coins + loot; }
};

struct CareerEconomy {
    unsigned long long seed = 0;
    bool freshSave = true;  ///< false: played on the save of --data-dir as it was
    std::vector<ShopItem> items;
    std::vector<MissionEconomy> missions;
    std::vector<std::string> warnings;  ///< content that disagrees with itself
};

/// Plays of a mission paying `perPlay` until `atHand` reaches `price`: 0 when it already does,
/// nothing (never) when a play pays nothing. Saturates at INT_MAX.
[[nodiscard]] std::optional<int> playsToAfford(int price, int atHand, int perPlay);

/// The best-paying mission to replay after mission `upTo`: the won mission from 0 to `upTo`
/// whose replay pays most (the earlier one on a tie); -1 when there is none.
[[nodiscard]] int bestReplay(const std::vector<MissionEconomy>& missions, std::size_t upTo);

/// The plays needed to afford `item` after mission `after` (see the header); nothing: never.
[[nodiscard]] std::optional<int> playsNeeded(const CareerEconomy& c, std::size_t item,
                                             std::size_t after);

/// The career's table (one row per mission), then the items' table and where the economy
/// stalls.
void printEconomy(const CareerEconomy& c, std::ostream& out);

}  // namespace heist
