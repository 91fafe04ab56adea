#pragma once
// The career the economy report is made of: the ten missions played in order by the
// walkthrough bot on one save (the bot buys the tools each mission's plan needs), each won
// mission then replayed once on a copy of the save it left, to measure what a replay pays.
// What the shop sells and charges is read from the game as it runs: the heist shop's shelves
// (names and shown prices), the inventory's catalogue and the ledger's character prices.
#include <ostream>
#include <string>

#include "tools/economy/EconomyTable.h"

namespace heist {

struct CareerOptions {
    unsigned long long seed = 0;
    std::string dataDir;     ///< the save the career plays on (required)
    std::string scratchDir;  ///< where the replays' copies of the save go (required)
    std::string contentDir;  ///< empty: the installed content
    bool freshSave = true;   ///< reported only: whether the save started empty
    int missions = 10;
};

/// Plays the career; `progress` gets one line per mission as it ends. Stops early when the
/// process is interrupted.
CareerEconomy playCareer(const CareerOptions& options, std::ostream& progress);

}  // namespace heist
