#pragma once
// heist check-missions [DIR]: the gameplay validator. Where `heist validate` checks that each
// file reads, this builds the gameplay scene of DIR (the scene named "gameplay", else build
// index 2) without running it, and plays every mission's plan (MissionPlan, mission/) on
// paper, in career order from a fresh save:
//   - every tool a gate asks for is owned when the plan reaches the gate, bought along the
//     career with the fresh save's coins, earlier rewards and the loot sold at the pawn shop;
//   - the spawn point, the plan's places, every gate, loot item, delivery point, guard and
//     waypoint lies on the navigation mesh and is reachable from the spawn point;
//   - every security camera wakes at least one guard that exists;
//   - every hook and button target exists and stays inside its own mission, and the objects
//     the interactions switch are set;
//   - the plan reaches the win, and the countdown is at least 1.5 x (the walk through the
//     plan's places at the player's walking speed + the steps' own times, the loading screen,
//     the cut-scene and the result's delay).
// Each fault is a line "file:line: mission N: what". After them comes the career as the plans
// play it (coins after each mission, what is bought where, route times).
#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace heist {

struct MissionCheckResult {
    /// The scene could not be built, or has no mission controller: nothing else was checked.
    bool built = false;
    std::vector<std::string> faults;

    /// One mission of the career as its plan plays it.
    struct Row {
        int mission = 0;
        std::string name;
        int coinsAtStart = 0;
        int coinsAtEnd = 0;  ///< after the reward
        std::vector<int> toolsBought;
        /// Sale value of the loot held at the end (not yet sold).
        int lootHeldValue = 0;
        float routeMeters = 0;
        float routeSeconds = 0;  ///< walking, steps, loading, cut-scene and result delay
        float countdown = 0;
    };
    std::vector<Row> career;
};

/// Checks the missions of the content in `contentDir`.
MissionCheckResult checkMissions(const std::string& contentDir);

/// The command: prints the faults and the career to `out`; returns the number of faults
/// (at least 1 when the scene could not be built).
int runCheckMissions(const std::string& contentDir, std::ostream& out);

}  // namespace heist
