/*
 * Swaps the player's full body and the first-person weapon models as the camera changes mode. On
 * its first frame the component registers itself with the camera rig and hides the body. After
 * that, each late update follows the rig's thirdPersonActive flag, passes the aiming state back to
 * the rig and drives the walk animation while the body shows.
 */
#include "platform/playerkit/PlayerBodyModel.h"

#include "platform/anim/Animator.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/playerkit/CameraRig.h"
#include "platform/playerkit/PlayerController.h"
#include "platform/playerkit/PlayerWalker.h"

namespace heist {

void PlayerBodyModel::showBody(bool on) {
    bodyShown = on;
    // Switches the children and leaves this object itself active, because this component sits on
    // it and has to notice the next camera change.
    for (const auto& c : object().children()) c->setActive(on);
    // The first-person view models hang under the weapon slots; the body carries its own.
    if (CameraRig* rig = CameraRig::main(engine()))
        if (SceneObject* weapons = rig->weaponObj.get())
            for (const auto& slot : weapons->children())
                for (const auto& model : slot->children()) model->setActive(!on);
}

void PlayerBodyModel::onFirstFrame() {
    if (CameraRig* rig = CameraRig::main(engine())) {
        rig->playerBodyObj = Ref<SceneObject>(&object());
        rig->playerBodyModel = Ref<PlayerBodyModel>(this);
    }
    showBody(false);
}

void PlayerBodyModel::onLateUpdate() {
    CameraRig* rig = CameraRig::main(engine());
    if (!rig) return;
    const bool tp = rig->thirdPersonActive;
    // Acting on a change only avoids setting the state of each body part and view model again
    // every frame.
    if (tp != bodyShown) showBody(tp);
    const PlayerController* pc = object().getComponentInParent<PlayerController>();
    rig->constantLooking = pc && pc->aiming;
    if (!bodyShown) return;
    if (Animator* a = getComponent<Animator>()) {
        const PlayerWalker* w = object().getComponentInParent<PlayerWalker>();
        const float speed = w ? w->groundSpeed() : 0.f;
        // With runThreshold at 5, a speed of 0.2 gives 0, 3 gives 1 and 6 gives 2; without a
        // walker the speed counts as 0, so the body idles.
        a->setInteger("AnimState", speed > runThreshold ? 2 : speed > 0.3f ? 1 : 0);
    }
}

void PlayerBodyModel::reflect(TypeBuilder<PlayerBodyModel>& t) {
    using B = PlayerBodyModel;
    t.field("runThreshold", &B::runThreshold)
        .field("fpSwitchTime", &B::fpSwitchTime)
        .field("bodyShown", &B::bodyShown);
}

}  // namespace heist
