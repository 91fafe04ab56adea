#pragma once
// The persisted key set of the game. Every value that outlives a run is one of these keys in
// the engine's SettingsStore, written at the moment it changes. Keys are case-sensitive; an
// indexed key is the prefix followed directly by the decimal index ("Tool0", "Item9").
// All values are ints except "Vol" and "SFXVol" (floats, default 1.0). A missing key reads as
// its default; the game never deletes a key.
#include <climits>
#include <optional>
#include <string>
#include <string_view>

namespace heist::keys {

inline constexpr std::string_view TotalCoinsEarned = "TotalCoinsEarned";  ///< coin balance
inline constexpr std::string_view FirstTimeComing =
    "FirstTimeComing_1";  ///< 1 once the first grant is made
inline constexpr std::string_view SelectedLevel = "SelectedLevel";  ///< 0-based mission to play
inline constexpr std::string_view TotalLevelsUnlocked =
    "TotalLevelsUnlocked";                                        ///< highest playable mission
inline constexpr std::string_view ComingFromGP = "ComingFromGP";  ///< 1 after a gameplay start
inline constexpr std::string_view PrivacyPolicy = "PrivacyPolicy";
inline constexpr std::string_view UnlockedPlayer = "UnlockedPlayer";  ///< prefix, + character index
inline constexpr std::string_view CurrentSelectedPlayer = "currentSelectedPlayer";
inline constexpr std::string_view Tool = "Tool";      ///< prefix, + 0..3
inline constexpr std::string_view Weapon = "Weapon";  ///< prefix, + 0..4
inline constexpr std::string_view Item = "Item";      ///< prefix, + 0..9
inline constexpr std::string_view Vol = "Vol";        ///< float, default 1
inline constexpr std::string_view SFXVol = "SFXVol";  ///< float, default 1
/// Volumes of the mix's groups (floats, default 1), set in the settings dialog.
inline constexpr std::string_view MusicVol = "MusicVol";
inline constexpr std::string_view EffectsVol = "EffectsVol";
inline constexpr std::string_view VoiceVol = "VoiceVol";
inline constexpr std::string_view AmbienceVol = "AmbienceVol";
/// 0 easy, 1 normal (default), 2 hard (Difficulty.h).
inline constexpr std::string_view DifficultyLevel = "Difficulty";
inline constexpr std::string_view RateUs = "RateUs";
inline constexpr std::string_view Banner = "Banner";
inline constexpr std::string_view Score = "Score";
/// Level-number parameter of the analytics level events; note the trailing blank. Nothing
/// writes it.
inline constexpr std::string_view LevelNo = "LeveNo ";

/// An indexed key: `prefix` followed by the decimal digits of `index` ("Tool" + 3 = "Tool3").
inline std::string indexed(std::string_view prefix, int index) {
    return std::string(prefix) + std::to_string(index);
}

/// The type each key is kept as. `lastIndex` >= 0 marks a prefix taking indexes 0 to it.
struct KeyType {
    std::string_view key;
    std::string_view type;  ///< "int" or "float", as the settings command writes them
    int lastIndex = -1;
};
inline constexpr KeyType kKeyTypes[] = {
    {TotalCoinsEarned, "int"},
    {FirstTimeComing, "int"},
    {SelectedLevel, "int"},
    {TotalLevelsUnlocked, "int"},
    {ComingFromGP, "int"},
    {PrivacyPolicy, "int"},
    {UnlockedPlayer, "int", INT_MAX},
    {CurrentSelectedPlayer, "int"},
    {Tool, "int", 3},
    {Weapon, "int", 4},
    {Item, "int", 9},
    {Vol, "float"},
    {SFXVol, "float"},
    {DifficultyLevel, "int"},
    {RateUs, "int"},
    {Banner, "int"},
    {Score, "int"},
    {LevelNo, "int"},
};

/// The type the game keeps `key` as, or nothing for a key that is not one of the game's.
inline std::optional<std::string_view> typeOf(std::string_view key) {
    for (const KeyType& k : kKeyTypes) {
        if (k.lastIndex < 0) {
            if (key == k.key) return k.type;
            continue;
        }
        if (!key.starts_with(k.key)) continue;
        const std::string_view digits = key.substr(k.key.size());
        if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0'))
            continue;
        long long index = 0;
        bool number = true;
        for (char c : digits) {
            if (c < '0' || c > '9') number = false;
            index = index * 10 + (c - '0');
        }
        if (number && index <= k.lastIndex) return k.type;
    }
    return std::nullopt;
}

}  // namespace heist::keys
