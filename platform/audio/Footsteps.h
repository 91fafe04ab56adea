#pragma once
// Footsteps: the clips a step plays on each kind of floor. Read from a set file,
// content/audio/footsteps.yaml:
//
//   fallback: concrete        # the set for a surface the file does not list (required)
//   sets:                     # surface name -> clips (paths under content/), at least one each
//     concrete: [audio/footsteps/concrete_1.ogg, audio/footsteps/concrete_2.ogg]
//     wood: [audio/footsteps/wood_1.ogg]
//
// Surface names are those of SurfaceMaterial (platform/physics/SurfaceMaterial.h). A walker
// keeps the set file and its last step's index, and at every step:
//
//   auto steps = Footsteps::shared(contentDir);                 // once
//   ClipRef clip = steps->pick(surfaceName(surfaceOf(groundHit)), lastStep);
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/SoundClip.h"

namespace heist {

struct FootstepSet {
    std::string surface;
    std::vector<ClipRef> clips;  ///< never empty in a set read from a file
};

class Footsteps {
public:
    /// Reads a set file (`relativePath` under `contentDir`). Faults go to `faults` as
    /// "file:line: what"; a fault leaves the entry out, and a file that cannot be read at all
    /// gives an empty library (every pick is null).
    static std::shared_ptr<const Footsteps> read(const std::string& contentDir,
                                                 const std::string& relativePath,
                                                 std::vector<std::string>& faults);
    /// audio/footsteps.yaml of a content directory, read once (faults go to the error log).
    static std::shared_ptr<const Footsteps> shared(const std::string& contentDir);

    /// The set of a surface, else the fallback's set; null when neither exists.
    const FootstepSet* setFor(std::string_view surface) const;
    /// A clip of the surface's set chosen at random (the engine's generator), not the one at
    /// `previous` when the set has more; `previous` is updated (start it at -1). Null when
    /// there is no set.
    ClipRef pick(std::string_view surface, int& previous) const;

    const std::vector<FootstepSet>& sets() const { return sets_; }
    const std::string& fallback() const { return fallback_; }

private:
    std::vector<FootstepSet> sets_;
    std::string fallback_;
};

}  // namespace heist
