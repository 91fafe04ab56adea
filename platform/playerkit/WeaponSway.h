#pragma once
// WeaponSway: places the weapon object in front of the view, on the weapon object (a child of
// the camera rig's pivot). Its local position is `basePosition` moved by the look lag
// (`sideOffset`, `raiseOffset`, fed by PlayerAim), the walking bob, the landing dip
// (PlayerAim's jump offset) and, while aiming, pulled to `aimPosition`. The camera rig turns
// the component off in third person (and sets the offsets to 0 on the way back).
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class PlayerAim;
class PlayerController;
class ViewAnimOffsets;

class WeaponSway : public ScriptComponent {
public:
    Vec3 basePosition{0, 0, 0};
    Vec3 aimPosition{0, 0.05f, 0};
    float bobAmount = 0.015f;
    float maxOffset = 0.06f;
    Ref<PlayerAim> aim;
    Ref<ViewAnimOffsets> viewAnim;
    Ref<PlayerController> player;

    // ---- Written by the camera rig ----
    float sideOffset = 0;
    float raiseOffset = 0;

    void onFirstFrame() override;
    void onLateUpdate() override;
    static void reflect(TypeBuilder<WeaponSway>& t);

private:
    float aimBlend_ = 0;
};

}  // namespace heist
