/*
 * Lets a hurt player use an item and keeps that item from blocking him. The first frame finds the
 * player through the camera rig and turns off collision between his capsule and the item; later
 * uses take the player from the message instead. The cleanup helper here is shared with LootItem.
 */
#include "interactions/PickupItems.h"

#include "frontend/FieldCheck.h"
#include "platform/core/Engine.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/playerkit/CameraRig.h"
#include "platform/playerkit/FadingDecal.h"
#include "platform/playerkit/KitAudio.h"
#include "platform/playerkit/ObjectPool.h"
#include "platform/playerkit/PlayerController.h"
#include "platform/playerkit/PlayerWalker.h"
#include "platform/playerkit/StuckProjectile.h"

namespace heist {

namespace {
// Where a pickup's sounds play: at the item, fully positional.
const ClipAtPoint kItemSound{0.75f, 1, 1, 1, 500};
}  // namespace

// Both callers run this just before destroying the item, while its children can still be reached.
// Passing true includes inactive children.
void freeAttachedPooledObjects(SceneObject& item) {
    for (FadingDecal* d : item.getComponentsInChildren<FadingDecal>(true)) d->ReturnToPool();
    for (StuckProjectile* p : item.getComponentsInChildren<StuckProjectile>(true)) p->Release();
}

void PickupItems::onFirstFrame() {
    myTransform = Ref<SceneObject>(&object());
    SceneObject* cam = engine().mainCamera();
    CameraRig* rig = cam ? cam->getComponent<CameraRig>() : nullptr;
    SceneObject* playerObj = rig ? rig->playerObj.get() : nullptr;
    playerController =
        Ref<PlayerController>(playerObj ? playerObj->getComponent<PlayerController>() : nullptr);
    // Without a player there is no capsule to pair with, so the collision setup below is skipped.
    if (!playerController) {
        reportSceneFault(*this, "no player found through the main camera's rig");
        return;
    }
    // The player walks through the item instead of pushing it.
    PlayerWalker* walker = playerController->playerWalker();
    CapsuleCollider* body = walker ? walker->capsule.get() : nullptr;
    // Falls back to a capsule on the walker's own object when its capsule reference is empty.
    if (!body && walker) body = walker->getComponent<CapsuleCollider>();
    auto* own = getComponent<Collider>();
    if (body && own)
        ignoreCollision(*own, *body);
    else if (!own)
        reportSceneFault(*this, "the item carries no collider");
}

void PickupItems::PickUpItem(SceneObject* user) {
    if (object().destroyed()) return;  // taken already this frame
    PlayerController* pc = user ? user->getComponent<PlayerController>() : nullptr;
    // The user replaces the player found on the first frame; a user without a PlayerController
    // clears the reference and takes nothing.
    playerController = Ref<PlayerController>(pc);
    if (!pc) return;
    // Strictly below the maximum: 99 of 100 takes the item, 100 of 100 does not.
    if (pc->hitPoints < pc->maximumHitPoints) {
        // Raised before the removal, so listeners still find the item in place.
        pickup.invoke();
        if (pickupSound) playClipAtPoint(engine(), pickupSound, object().position(), kItemSound);
        if (removeOnUse) {
            freeAttachedPooledObjects(object());
            engine().destroy(&object());
        }
    } else if (fullSound) {
        playClipAtPoint(engine(), fullSound, object().position(), kItemSound);
    }
}

void PickupItems::reflect(TypeBuilder<PickupItems>& t) {
    t.field("removeOnUse", &PickupItems::removeOnUse)
        .field("pickupSound", &PickupItems::pickupSound)
        .field("fullSound", &PickupItems::fullSound)
        .field("pickup", &PickupItems::pickup)
        .op("PickUpItem", &PickupItems::PickUpItem);
}

}  // namespace heist
