/*
 * Works out from a played career how many replays each item would take and prints the whole
 * report. playsNeeded joins the two rules beneath it, bestReplay for the mission worth repeating
 * and playsToAfford for the count; the item table, the stall list and the closing line all go
 * through it, so their figures agree. The career is only read, and missions and items are
 * addressed by index in its lists, which differs from the mission number that gets printed.
 */
#include "tools/economy/EconomyTable.h"

#include <algorithm>
#include <climits>
#include <iomanip>
#include <sstream>

namespace heist {

namespace {

// Looks the number up instead of using it as an index. A mission that is not in the list is shown
// by its number alone.
std::string missionName(const CareerEconomy& c, int m) {
    for (const MissionEconomy& e : c.missions)
        if (e.mission == m) return std::to_string(m) + " " + e.name;
    return std::to_string(m);
}

std::string joined(const std::vector<std::string>& parts) {
    std::string s;
    for (const std::string& p : parts) s += (s.empty() ? "" : ", ") + p;
    return s.empty() ? "-" : s;
}

std::string plays(int n) {
    return std::to_string(n) + (n == 1 ? " replay" : " replays");
}

/// The cell of the items' table, five wide and a mark: "own", the plays needed ("never" when
/// no replay pays), and a "*" where the next mission needs the item.
std::string cell(const CareerEconomy& c, std::size_t item, std::size_t after) {
    // `item` and `after` must be valid indexes; only `owned` may be shorter than the item list,
    // and an item past its end counts as not owned.
    const MissionEconomy& m = c.missions[after];
    std::ostringstream s;
    if (item < m.owned.size() && m.owned[item]) {
        s << std::setw(5) << "own"
          << " ";
        return s.str();
    }
    const std::optional<int> n = playsNeeded(c, item, after);
    // Five characters and a mark make six, the width of each mission's column in the heading. An
    // item that mission 4 needs carries its star in mission 3's column.
    s << std::setw(5) << (n ? std::to_string(*n) : "never")
      << (c.items[item].neededBy == m.mission + 1 ? "*" : " ");
    return s.str();
}

/// The first mission after which the item is owned or affordable without a replay.
std::string firstAffordable(const CareerEconomy& c, std::size_t item) {
    // Stops at the first match, so the answer stands even if the coins are spent on something else
    // later.
    for (std::size_t k = 0; k < c.missions.size(); ++k) {
        const MissionEconomy& m = c.missions[k];
        if ((item < m.owned.size() && m.owned[item]) || m.atHand() >= c.items[item].price)
            return "after " + std::to_string(m.mission);
    }
    return "not yet";
}

}  // namespace

// Rounds the shortfall up to whole plays: price 1000 with 250 at hand and 200 a play is short by
// 750, and (750 + 199) / 200 gives 4.
std::optional<int> playsToAfford(int price, int atHand, int perPlay) {
    // Tested before the pay, so an affordable item needs 0 replays even when no replay pays.
    if (atHand >= price) return 0;
    if (perPlay <= 0) return std::nullopt;
    // Computed in long long because the difference and the rounding may exceed an int; the result
    // is capped at INT_MAX.
    const long long shortBy = static_cast<long long>(price) - atHand;
    const long long n = (shortBy + perPlay - 1) / perPlay;
    return static_cast<int>(std::min<long long>(n, INT_MAX));
}

// Returns an index into `missions`, or -1 when no won mission up to and including `upTo` has a
// replay that pays.
int bestReplay(const std::vector<MissionEconomy>& missions, std::size_t upTo) {
    int best = -1, pays = 0;
    for (std::size_t k = 0; k <= upTo && k < missions.size(); ++k) {
        const MissionEconomy& m = missions[k];
        // With `pays` starting at 0, replays that bring nothing or cost coins drop out. Equal pay
        // keeps the earlier mission: 300, 500, 500 gives index 1.
        if (!m.won || !m.replayPays || *m.replayPays <= pays) continue;
        best = static_cast<int>(k);
        pays = *m.replayPays;
    }
    return best;
}

std::optional<int> playsNeeded(const CareerEconomy& c, std::size_t item, std::size_t after) {
    const MissionEconomy& m = c.missions[after];
    const int best = bestReplay(c.missions, after);
    // No paying replay counts as 0 a play, which playsToAfford turns into no value unless the item
    // is affordable already.
    const int pays = best < 0 ? 0 : *c.missions[static_cast<std::size_t>(best)].replayPays;
    return playsToAfford(c.items[item].price, m.atHand(), pays);
}

void printEconomy(const CareerEconomy& c, std::ostream& out) {
    out << "Career of the walkthrough bot, seed " << c.seed << ", "
        << (c.freshSave ? "from a fresh save" : "on the save given") << ":\n"
        << "coins: the balance after the mission; loot: the sale value of the loot held (the "
           "pawn shop buys it from mission 1 on);\n"
        << "at hand: coins plus loot; replay pays: what one more play of the mission adds to "
           "the coins at hand, measured by\nreplaying it on the save it left (its reward and "
           "its loot, its tools owned).\n";
    out << "  #  mission          result  before  earned  spent  coins   loot  at hand  replay pays"
           "  bought\n";
    for (const MissionEconomy& m : c.missions) {
        std::string result = !m.played ? "not played" : m.won ? "won" : "lost";
        // setw holds for one field only, while left and right last until changed, so the alignment
        // is switched around the name and the result. Cutting the name to the column's 16 keeps
        // the numbers in line.
        out << std::right << std::setw(3) << m.mission << "  " << std::left << std::setw(16)
            << m.name.substr(0, 16) << " " << std::setw(6) << result << std::right << std::setw(8)
            << m.coinsBefore << std::setw(8) << m.earned << std::setw(7) << m.spent << std::setw(7)
            << m.coins << std::setw(7) << m.loot << std::setw(9) << m.atHand() << std::setw(13)
            << (m.replayPays ? std::to_string(*m.replayPays) : "-") << "  " << joined(m.bought);
        if (!m.won && !m.why.empty()) out << "  (" << m.why << ")";
        // A won mission without a measured replay shows "-" in its column; the reason, if known,
        // follows here.
        if (m.won && !m.replayPays && !m.replayWhy.empty())
            out << "  (replay: " << m.replayWhy << ")";
        out << "\n";
    }

    out << "\nReplays needed to afford each item after each mission: plays of the best-paying "
           "mission won so far (the\n\"replay of\" row) until the coins at hand cover the "
           "price, each item on its own. 0: affordable now; own: owned;\n*: the next mission "
           "buys it; never: no replay pays;\naffordable: the first mission after which the item is "
           "owned or affordable without a replay.\n";
    const int nameWidth = 24;
    out << "  " << std::left << std::setw(nameWidth) << "item" << std::right << std::setw(6)
        << "price" << std::setw(8) << "needed"
        << "   after:";
    for (const MissionEconomy& m : c.missions) out << std::setw(5) << m.mission << " ";
    out << " affordable\n";
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        const ShopItem& it = c.items[i];
        // The run of nine spaces matches the length of "   after:" in the heading; change both
        // together, and the same run in `row` below.
        out << "  " << std::left << std::setw(nameWidth) << it.name.substr(0, nameWidth)
            << std::right << std::setw(6) << it.price << std::setw(8)
            << (it.neededBy >= 0 ? std::to_string(it.neededBy) : "-") << "         ";
        for (std::size_t k = 0; k < c.missions.size(); ++k) out << cell(c, i, k);
        out << " " << firstAffordable(c, i) << "\n";
    }
    // Prints a line under the item table's mission columns. The extra 14 stands for the price and
    // needed columns, 6 and 8 wide, which these lines leave blank.
    auto row = [&](const std::string& title, auto value) {
        std::ostringstream line;
        line << "  " << std::left << std::setw(nameWidth + 14) << title << "         "
             << std::right;
        for (std::size_t k = 0; k < c.missions.size(); ++k) line << std::setw(5) << value(k) << " ";
        std::string text = line.str();
        text.erase(text.find_last_not_of(' ') + 1);
        out << text << "\n";
    };
    row("replay of (mission)", [&](std::size_t k) {
        const int b = bestReplay(c.missions, k);
        return b < 0 ? std::string("-") : std::to_string(c.missions[std::size_t(b)].mission);
    });
    row("which pays", [&](std::size_t k) {
        const int b = bestReplay(c.missions, k);
        return b < 0 ? std::string("-") : std::to_string(*c.missions[std::size_t(b)].replayPays);
    });

    // Where the economy stalls: a tool a mission needs that the career cannot pay for by then.
    out << "\nWhere it stalls:\n";
    bool stall = false;
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        const ShopItem& it = c.items[i];
        // Negative means no mission needs the item, and mission 0 has none before it to earn coins
        // in.
        if (it.neededBy <= 0) continue;
        for (std::size_t k = 0; k < c.missions.size(); ++k) {
            // What counts is the state just before the need: for an item needed by mission 4, the
            // one after mission 3.
            if (c.missions[k].mission + 1 != it.neededBy) continue;
            // Owned by then, or affordable two lines on, is no stall; break leaves only the
            // mission loop and goes on to the next item.
            if (i < c.missions[k].owned.size() && c.missions[k].owned[i]) break;
            const std::optional<int> n = playsNeeded(c, i, k);
            if (n && *n == 0) break;
            stall = true;
            // `b` may be -1, but it is used as an index only where `n` has a value. Here that
            // value is above 0, which takes a replay that pays, so `b` is then valid.
            const int b = bestReplay(c.missions, k);
            out << "  mission " << missionName(c, it.neededBy) << " needs the " << it.name << " ("
                << it.price << " coins) with " << c.missions[k].atHand() << " at hand: "
                << (n ? plays(*n) + " of mission " +
                            missionName(c, c.missions[static_cast<std::size_t>(b)].mission) +
                            " first"
                      : std::string("no replay pays for it"))
                << "\n";
        }
    }
    if (!stall)
        out << "  nowhere on the missions' route: each tool is affordable when a mission needs "
               "it\n";
    // With no missions, size() - 1 would wrap around to a huge index.
    if (!c.missions.empty()) {
        const std::size_t last = c.missions.size() - 1;
        std::vector<std::string> waits;
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            // Each item is counted on its own against the same coins, so the numbers do not add up
            // to the cost of buying them all.
            const std::optional<int> n = playsNeeded(c, i, last);
            const bool owned = i < c.missions[last].owned.size() && c.missions[last].owned[i];
            if (!owned && (!n || *n > 0))
                waits.push_back(c.items[i].name + " " + (n ? plays(*n) : std::string("never")));
        }
        out << "  after the last mission, with " << c.missions[last].atHand() << " at hand: "
            << (waits.empty() ? std::string("every item is affordable")
                              : "still out of reach: " + joined(waits))
            << "\n";
    }
    for (const std::string& w : c.warnings) out << "warning: " << w << "\n";
}

}  // namespace heist
