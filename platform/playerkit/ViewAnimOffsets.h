#pragma once
// ViewAnimOffsets: the view's walking motion, on the camera rig's pivot. A cycle driven by the
// player's ground speed gives unit-sized camera position offsets (x sideways, y up) and angle
// offsets (x, y, z), which the camera rig scales by the PlayerAim's bob amounts. Standing
// still, in the air or while the game is paused the offsets settle to 0.
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class PlayerWalker;

class ViewAnimOffsets : public ScriptComponent {
public:
    /// The walker whose speed drives the cycle; found through the camera rig when unset.
    Ref<PlayerWalker> walker;
    /// Steps per world unit walked (one step is half a cycle).
    float stepsPerUnit = 0.8f;
    /// How fast the offsets fade in and out, per second.
    float fadeSpeed = 6;

    // ---- Output ----
    Vec2 camPosAnim{0, 0};
    Vec3 camAngleAnim{0, 0, 0};
    float phase = 0;  ///< radians, one cycle = two steps

    void onUpdate() override;
    static void reflect(TypeBuilder<ViewAnimOffsets>& t);

private:
    float amount_ = 0;
};

}  // namespace heist
