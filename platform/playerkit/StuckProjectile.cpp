/*
 * Switches a projectile between stuck and loose. Both directions first fill in missing references,
 * then change parent, physics and flag together, so the two states mirror each other.
 */
#include "platform/playerkit/StuckProjectile.h"

#include "platform/core/Codecs.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"

namespace heist {

// Keeps references that are already set. The callers repeat it, so sticking works even before the
// first frame has run.
void StuckProjectile::resolve() {
    if (!body) body = Ref<RigidBody>(getComponent<RigidBody>());
    if (!collider) collider = Ref<BoxCollider>(getComponent<BoxCollider>());
}

void StuckProjectile::onFirstFrame() {
    resolve();
}

void StuckProjectile::stickTo(SceneObject& target) {
    resolve();
    object().setParent(&target, true);
    if (RigidBody* b = body.get()) b->setKinematic(true);
    if (BoxCollider* c = collider.get()) c->setTrigger(true);
    falling = false;
}

void StuckProjectile::Release() {
    resolve();
    object().setParent(nullptr, true);
    if (RigidBody* b = body.get()) b->setKinematic(false);
    if (BoxCollider* c = collider.get()) c->setTrigger(false);
    // The tag stays on if the projectile is stuck again; stickTo does not restore an earlier one.
    object().setTag("Usable");
    falling = true;
}

void StuckProjectile::reflect(TypeBuilder<StuckProjectile>& t) {
    t.field("body", &StuckProjectile::body)
        .field("collider", &StuckProjectile::collider)
        .field("falling", &StuckProjectile::falling)
        .op("Release", &StuckProjectile::Release);
}

}  // namespace heist
