#pragma once
// One-shot sounds at a world position, with the settings of a positional source.
#include "platform/audio/SoundClip.h"
#include "platform/core/Math.h"

namespace heist {

class Engine;

struct ClipAtPoint {
    float volume = 1;        ///< 0..1
    float spatialBlend = 1;  ///< 0 flat .. 1 positional
    float pitch = 1;
    float minDistance = 1;
    float maxDistance = 500;
};

/// Plays `clip` once at `position` (traced in headless runs as "plays ... at ..."). Nothing
/// happens for a null clip or an engine without sound.
void playClipAtPoint(Engine& engine, const ClipRef& clip, const Vec3& position,
                     const ClipAtPoint& settings = {});

}  // namespace heist
