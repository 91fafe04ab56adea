/*
 * Turns the saved difficulty into the multipliers that gameplay applies. The stored int is
 * checked, cast to a level and looked up in a fixed table; nothing is cached, so a changed setting
 * shows at the next call.
 */
#include "progress/Difficulty.h"

#include "platform/core/SettingsStore.h"

namespace heist {

DifficultyFactors difficultyFactors(Difficulty d) {
    switch (d) {
        case Difficulty::Easy:
            // Values follow DifficultyFactors' field order; reactionTime 1.5 slows the guards,
            // which is easier.
            return {0.75f, 0.75f, 1.5f, 0.5f, 1.5f};
        case Difficulty::Normal:
            return {};
        case Difficulty::Hard:
            return {1.25f, 1.25f, 0.6f, 1.5f, 0.75f};
    }
    return {};
}

Difficulty storedDifficulty(SettingsStore& settings) {
    const int v = settings.getInt(kDifficultyKey, static_cast<int>(Difficulty::Normal));
    // Checked before the cast: a stored 7 or -1 gives Normal.
    return v >= 0 && v <= 2 ? static_cast<Difficulty>(v) : Difficulty::Normal;
}

DifficultyFactors currentDifficulty(SettingsStore& settings) {
    return difficultyFactors(storedDifficulty(settings));
}

std::string_view difficultyName(Difficulty d) {
    switch (d) {
        case Difficulty::Easy:
            return "Easy";
        case Difficulty::Normal:
            return "Normal";
        case Difficulty::Hard:
            return "Hard";
    }
    return "Normal";
}

}  // namespace heist
