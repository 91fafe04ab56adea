#pragma once
// Difficulty: the player's choice of easy, normal or hard, kept as "Difficulty" in the settings
// store (int: 0 easy, 1 normal, 2 hard; missing or anything else reads as normal), and the
// factors the guards and the countdown apply to their own values. Normal is exactly the game
// as designed: every factor 1.
//
//   sightRange    x the guards' engagement range (how far they see and are drawn to targets)
//   hearingRange  x the range within which they hear shots
//   reactionTime  x their decision cycle (how soon they notice, turn and shoot), and the
//                 grace after they spawn: below 1 a guard needs less time to see the player
//   damage        x the damage of their shots
//   countdown     x a mission's time, taken when the mission starts
#include <string_view>

namespace heist {

class SettingsStore;

enum class Difficulty { Easy = 0, Normal = 1, Hard = 2 };

struct DifficultyFactors {
    float sightRange = 1;
    float hearingRange = 1;
    float reactionTime = 1;
    float damage = 1;
    float countdown = 1;
};

inline constexpr std::string_view kDifficultyKey = "Difficulty";

/// The factors of a level.
DifficultyFactors difficultyFactors(Difficulty d);
/// The stored level (normal when missing or out of range).
Difficulty storedDifficulty(SettingsStore& settings);
/// The factors of the stored level.
DifficultyFactors currentDifficulty(SettingsStore& settings);
/// "Easy", "Normal", "Hard".
std::string_view difficultyName(Difficulty d);

}  // namespace heist
