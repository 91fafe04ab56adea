/*
 * Starts one voice for a clip after bringing the caller's settings into range.
 */
#include "platform/playerkit/KitAudio.h"

#include <algorithm>
#include <sstream>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace heist {

void playClipAtPoint(Engine& engine, const ClipRef& clip, const Vec3& position,
                     const ClipAtPoint& s) {
    AudioSystem* audio = AudioSystem::of(engine);
    if (!clip || !audio) return;
    VoiceParams p;
    p.volume = std::clamp(s.volume, 0.f, 1.f);
    // A pitch of zero or below falls back to 1.
    p.pitch = s.pitch > 0 ? s.pitch : 1.f;
    p.spatialBlend = std::clamp(s.spatialBlend, 0.f, 1.f);
    p.minDistance = std::max(s.minDistance, 0.f);
    // Measured against the already limited minimum, so the range cannot invert: a minimum of 10
    // with a maximum of 5 gives 10 for both.
    p.maxDistance = std::max(s.maxDistance, p.minDistance);
    p.position = position;
    audio->output().start(*clip, p);
    std::ostringstream os;
    os << "plays '" << clip->name << "' at (" << position.x << ", " << position.y << ", "
       << position.z << ")";
    Log::trace(os.str());
}

}  // namespace heist
