#pragma once
// The mix: every sound belongs to a group (music, effects, voice, ambience) with a volume of
// its own, and music ducks under voice - a guard's shout or a companion's reply is never lost
// under the soundtrack. Times are real seconds (the mix goes on while the game is paused).
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Registry.h"

namespace heist {

enum class AudioGroup { Music, Effects, Voice, Ambience };
inline constexpr int kAudioGroupCount = 4;

template <>
struct EnumNames<AudioGroup> {
    static const std::vector<std::pair<std::string_view, AudioGroup>>& names();
};

/// Name of a group as scene files and settings use it ("music", ...).
std::string_view audioGroupName(AudioGroup g);

class AudioMix {
public:
    /// Volume of a group, 0..1 (1 at start).
    float groupVolume(AudioGroup g) const { return volume_[index(g)]; }
    void setGroupVolume(AudioGroup g, float v);

    /// Music gain while a voice plays (0..1).
    float duckLevel = 0.35f;
    /// Seconds to duck down, and to come back up once the voices stop.
    float duckAttack = 0.15f;
    float duckRelease = 0.8f;

    /// Moves the duck toward its target for `realDelta` seconds.
    void advance(bool voicePlaying, float realDelta);
    /// The music's current duck gain (1 when no voice played for a while).
    float duck() const { return duck_; }
    /// What a voice of group `g` is multiplied by: its group's volume, and for music the duck.
    float gainOf(AudioGroup g) const;

private:
    static int index(AudioGroup g) { return static_cast<int>(g); }
    float volume_[kAudioGroupCount] = {1, 1, 1, 1};
    float duck_ = 1;
};

}  // namespace heist
