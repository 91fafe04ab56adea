/*
 * Moves the weapon model so that it trails the view, bobs with the steps and slides to the aiming
 * position. References are found once on the first frame, and each late update eases the stored
 * offsets and the aim blend, then writes one local position. A missing reference simply adds no
 * motion.
 */
#include "platform/playerkit/WeaponSway.h"

#include <algorithm>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/playerkit/CameraRig.h"
#include "platform/playerkit/PlayerAim.h"
#include "platform/playerkit/PlayerController.h"
#include "platform/playerkit/ViewAnimOffsets.h"

namespace heist {

// Fills only what is unset: two from the player object, the bob source from this object's parent.
void WeaponSway::onFirstFrame() {
    CameraRig* rig = CameraRig::main(engine());
    SceneObject* p = rig ? rig->playerObj.get() : nullptr;
    if (!aim && p) aim = Ref<PlayerAim>(p->getComponent<PlayerAim>());
    if (!player && p) player = Ref<PlayerController>(p->getComponent<PlayerController>());
    if (!viewAnim && object().parent())
        viewAnim = Ref<ViewAnimOffsets>(object().parent()->getComponent<ViewAnimOffsets>());
}

void WeaponSway::onLateUpdate() {
    const float dt = engine().time().delta;
    if (!(dt > 0)) return;
    const PlayerAim* a = aim.get();
    // A 0.02 second frame closes 0.2 of the gap; the cap keeps a long frame from overshooting.
    const float settle = std::min(1.f, 10 * dt);
    sideOffset += ((a ? a->sideOffset : 0.f) - sideOffset) * settle;
    raiseOffset += ((a ? a->raiseOffset : 0.f) - raiseOffset) * settle;
    const bool aiming = player && player->aiming;
    aimBlend_ += ((aiming ? 1.f : 0.f) - aimBlend_) * std::min(1.f, 12 * dt);
    Vec2 bob{0, 0};
    if (const ViewAnimOffsets* v = viewAnim.get()) bob = v->camPosAnim * bobAmount;
    // Lag and bob are limited together, then fade with aiming: 0.05 plus 0.015 is cut to 0.06, and
    // half aimed leaves 0.03.
    const float side = std::clamp(sideOffset + bob.x, -maxOffset, maxOffset) * (1 - aimBlend_);
    // The jump offset is added outside the limit and the fade, so it shows in full even while
    // aiming.
    const float raise = std::clamp(raiseOffset + bob.y, -maxOffset, maxOffset) * (1 - aimBlend_) +
                        (a ? a->jumpOffset : 0.f);
    // The view's right is the object's -x.
    const Vec3 base = basePosition + (aimPosition - basePosition) * aimBlend_;
    object().setLocalPosition(base + Vec3(-side, raise, 0));
}

void WeaponSway::reflect(TypeBuilder<WeaponSway>& t) {
    using W = WeaponSway;
    t.field("basePosition", &W::basePosition)
        .field("aimPosition", &W::aimPosition)
        .field("bobAmount", &W::bobAmount)
        .field("maxOffset", &W::maxOffset)
        .field("aim", &W::aim)
        .field("viewAnim", &W::viewAnim)
        .field("player", &W::player)
        .field("sideOffset", &W::sideOffset)
        .field("raiseOffset", &W::raiseOffset);
}

}  // namespace heist
