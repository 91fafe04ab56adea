#pragma once
// OriginShifter: keeps the player near the world's origin in very large levels by moving
// every root object of the scene back by the player's offset once he strays farther than
// `shiftDistance` (0 switches it off). The camera rig does not ease across a shift: it reads
// `lastShiftTime`. Navigation meshes are not moved: levels that use both keep the shift off.
#include "platform/core/Math.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class OriginShifter : public ScriptComponent {
public:
    /// Horizontal distance from the origin that triggers a shift, world units; 0: never.
    float shiftDistance = 0;

    // ---- State ----
    /// When the world was last recentred, game seconds.
    float lastShiftTime = -16;
    /// The sum of every shift so far (world positions moved by minus this).
    Vec3 totalShift{0, 0, 0};

    /// Moves every scene root by `-offset` now.
    void shift(const Vec3& offset);

    void onLateUpdate() override;
    static void reflect(TypeBuilder<OriginShifter>& t);
};

}  // namespace heist
