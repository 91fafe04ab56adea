/*
 * Turns walking speed into a looping view motion. Speed sets both the cycle's pace and a strength
 * that fades in and out, and the outputs are sine waves scaled by that strength.
 */
#include "platform/playerkit/ViewAnimOffsets.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/playerkit/CameraRig.h"
#include "platform/playerkit/PlayerWalker.h"

namespace heist {

void ViewAnimOffsets::onUpdate() {
    const float dt = engine().time().delta;
    if (!(dt > 0)) return;
    if (!walker)
        if (CameraRig* rig = CameraRig::main(engine()))
            if (SceneObject* p = rig->playerObj.get())
                walker = Ref<PlayerWalker>(p->getComponent<PlayerWalker>());
    const PlayerWalker* w = walker.get();
    const float speed = w ? w->groundSpeed() : 0.f;
    const bool walking = w && w->grounded && speed > 0.3f;
    // At speed 2 with a walkSpeed of 4 the target is 0.5; faster than walkSpeed stays at 1. The
    // 0.1 floor prevents division by zero.
    const float want = walking ? std::min(1.f, speed / std::max(w->walkSpeed, 0.1f)) : 0.f;
    amount_ += std::clamp(want - amount_, -fadeSpeed * dt, fadeSpeed * dt);
    // Phase holds when walking stops, so the offsets fade without a jump. At speed 2.5 and 0.8
    // steps per unit, one cycle takes a second.
    if (walking)
        phase = std::fmod(phase + speed * stepsPerUnit * std::numbers::pi_v<float> * dt,
                          2 * std::numbers::pi_v<float>);
    const float s = std::sin(phase), c2 = std::cos(2 * phase);
    // The vertical part runs from 0 to -1, dipping once per step.
    camPosAnim = Vec2(s, (c2 - 1) * 0.5f) * amount_;
    camAngleAnim = Vec3(s, c2 * 0.5f, s) * amount_;
}

void ViewAnimOffsets::reflect(TypeBuilder<ViewAnimOffsets>& t) {
    using V = ViewAnimOffsets;
    t.field("walker", &V::walker)
        .field("stepsPerUnit", &V::stepsPerUnit)
        .field("fadeSpeed", &V::fadeSpeed)
        .field("camPosAnim", &V::camPosAnim)
        .field("camAngleAnim", &V::camAngleAnim)
        .field("phase", &V::phase);
}

}  // namespace heist
