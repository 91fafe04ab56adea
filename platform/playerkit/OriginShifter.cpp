/*
 * Recentres the world on this component's object. The late update measures the object's distance
 * from the origin and hands that offset to shift, which moves the scene roots and records the sum
 * and the time.
 */
#include "platform/playerkit/OriginShifter.h"

#include <cmath>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace heist {

void OriginShifter::shift(const Vec3& offset) {
    for (SceneObject* root : engine().sceneRoots()) root->setPosition(root->position() - offset);
    totalShift += offset;
    lastShiftTime = static_cast<float>(engine().time().gameTime);
    Log::info("OriginShifter: the world moved back by (" + std::to_string(offset.x) + ", " +
              std::to_string(offset.y) + ", " + std::to_string(offset.z) + ")");
}

void OriginShifter::onLateUpdate() {
    if (!(shiftDistance > 0)) return;
    Vec3 p = object().position();
    // Height counts in neither the test nor the shift: with a shiftDistance of 1000, an object at
    // (800, 20, 700) is about 1063 away and ends at (0, 20, 0).
    p.y = 0;
    if (std::sqrt(p.x * p.x + p.z * p.z) > shiftDistance) shift(p);
}

void OriginShifter::reflect(TypeBuilder<OriginShifter>& t) {
    t.field("shiftDistance", &OriginShifter::shiftDistance)
        .field("lastShiftTime", &OriginShifter::lastShiftTime)
        .field("totalShift", &OriginShifter::totalShift);
}

}  // namespace heist
