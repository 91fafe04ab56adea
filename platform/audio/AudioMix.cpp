/*
 * Combines per-group volumes with a ducking gain for music into the factor a sound is multiplied
 * by. advance moves the duck one step per call and gainOf only reads it, so gains are current once
 * advance has run for the frame.
 */
#include "platform/audio/AudioMix.h"

#include <algorithm>

namespace heist {

const std::vector<std::pair<std::string_view, AudioGroup>>& EnumNames<AudioGroup>::names() {
    static const std::vector<std::pair<std::string_view, AudioGroup>> n = {
        {"music", AudioGroup::Music},
        {"effects", AudioGroup::Effects},
        {"voice", AudioGroup::Voice},
        {"ambience", AudioGroup::Ambience}};
    return n;
}

std::string_view audioGroupName(AudioGroup g) {
    for (const auto& [name, group] : EnumNames<AudioGroup>::names())
        if (group == g) return name;
    return "effects";
}

void AudioMix::setGroupVolume(AudioGroup g, float v) {
    volume_[index(g)] = std::clamp(v, 0.f, 1.f);
}

void AudioMix::advance(bool voicePlaying, float realDelta) {
    const float target = voicePlaying ? duckLevel : 1.f;
    const float span = voicePlaying ? duckAttack : duckRelease;
    // A linear glide over the span: quick enough to clear the way for a line, slow enough not
    // to pump.
    const float step = span > 0 ? (1.f - duckLevel) * realDelta / span : 1.f;
    // min and max stop the step at the target. With the default values 0.05 s of voice takes the
    // duck from 1 to about 0.78; a span of 0 reaches the target at once.
    duck_ = duck_ < target ? std::min(target, duck_ + step) : std::max(target, duck_ - step);
}

float AudioMix::gainOf(AudioGroup g) const {
    return groupVolume(g) * (g == AudioGroup::Music ? duck_ : 1.f);
}

}  // namespace heist
