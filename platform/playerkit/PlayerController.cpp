/*
 * Holds the player's hit points and carries out his use action. Each update polls the input, sets
 * the aiming flag and runs UseAction on a press. Damage goes through ApplyDamage, which either
 * raises onHurt or calls die; die sets the dead flag, which then blocks aiming, the use press,
 * further damage and healing.
 */
#include "platform/playerkit/PlayerController.h"

#include <algorithm>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/playerkit/CameraRig.h"
#include "platform/playerkit/DamageReceiver.h"
#include "platform/playerkit/KitCharacter.h"
#include "platform/playerkit/KitLayers.h"
#include "platform/playerkit/PlayerInput.h"
#include "platform/playerkit/PlayerWalker.h"
#include "platform/playerkit/PlayerWeaponSet.h"

namespace heist {

PlayerWalker* PlayerController::playerWalker() const {
    return getComponent<PlayerWalker>();
}

PlayerWeaponSet* PlayerController::weaponSet() const {
    SceneObject* w = weaponObj.get();
    return w ? w->getComponentInChildren<PlayerWeaponSet>(true) : nullptr;
}

PlayerInput* PlayerController::input() const {
    return getComponent<PlayerInput>();
}

void PlayerController::onCreate() {
    containerRemoved = object().parent() == nullptr;
}

void PlayerController::onUpdate() {
    PlayerInput* in = input();
    if (!in) return;
    in->poll();
    // Recomputed each frame, so death also ends an aim that was being held.
    aiming = !dead && in->aimHold;
    if (!dead && in->usePress) (void)UseAction();
}

// Wraps a bare amount in a hit at the player's own position, so that it obeys the same rules as
// any other hit.
void PlayerController::TakeDamage(float amount) {
    DamageHit hit;
    hit.amount = amount;
    hit.point = object().position();
    ApplyDamage(hit);
}

void PlayerController::ApplyDamage(const DamageHit& hit) {
    // Written as a negated comparison so that a NaN amount is refused along with zero and negative
    // ones.
    if (dead || !(hit.amount > 0)) return;
    hitPoints = std::max(0.f, hitPoints - hit.amount);
    // Stored before either hook is raised, so a handler can already read who struck.
    lastAttacker = Ref<SceneObject>(hit.attacker);
    if (hitPoints <= 0)
        die();
    else
        onHurt.invoke();
}

void PlayerController::HealPlayer(float amount) {
    // Healing does not revive: once dead is set, the hit points stay at 0 here.
    if (dead || !(amount > 0)) return;
    hitPoints = std::min(maximumHitPoints, hitPoints + amount);
}

void PlayerController::die() {
    // Set before onDeath is raised, so damage dealt from inside a handler returns early and cannot
    // raise the hook a second time.
    dead = true;
    Log::info("PlayerController: the player died");
    // From the next poll on, movement, look and buttons read as idle.
    if (PlayerInput* in = input()) in->inputsEnabled = false;
    onDeath.invoke();
}

SceneObject* PlayerController::UseAction() {
    Engine& e = engine();
    PhysicsWorld* world = e.service<PhysicsWorld>();
    SceneObject* cam = e.mainCamera();
    if (!world || !cam) return nullptr;
    const Vec3 dir = cam->forward();
    Vec3 origin = cam->position();
    // In third person the camera sits behind the player: the reach counts from level with his
    // eye, so the orbit distance does not shorten it.
    const PlayerWalker* walker = playerWalker();
    // Without a walker the eye is taken to be 0.75 above the object's position.
    const Vec3 eye = object().position() + object().up() * (walker ? walker->camHeight : 0.75f);
    // The distance from the camera to the eye, measured along the view. A camera 3 units behind
    // the eye gives 3, so the ray starts 3 units further on and still reaches useDistance beyond
    // the eye. A negative value leaves the start at the camera.
    const float ahead = glm::dot(eye - origin, dir);
    if (ahead > 0) origin += dir * ahead;
    RaycastHit hit;
    if (!world->raycast(origin, dir, useDistance, &hit, kPlayerQueryLayers, QueryTriggers::Ignore))
        return nullptr;
    // The ray may strike an untagged child of a usable object, so the search climbs until a parent
    // carries the tag or the root is passed.
    SceneObject* target = hit.object;
    while (target && !target->compareTag(usableTag)) target = target->parent();
    if (!target) return nullptr;
    // Reached only with a usable target, so a failed use leaves the previous lastUsed and
    // lastUseTime in place.
    lastUsed = Ref<SceneObject>(target);
    lastUseTime = static_cast<float>(e.time().gameTime);
    Log::trace("use " + target->path());
    target->sendMessage("PickUpItem", Value(Ref<SceneObject>(&object())));
    target->sendMessage("ActivateObject");
    if (KitCharacter* npc = target->getComponent<KitCharacter>()) npc->CommandNPC();
    return target;
}

void PlayerController::reflect(TypeBuilder<PlayerController>& t) {
    using P = PlayerController;
    t.field("hitPoints", &P::hitPoints)
        .field("maximumHitPoints", &P::maximumHitPoints)
        .field("onDeath", &P::onDeath)
        .field("onHurt", &P::onHurt)
        .field("weaponObj", &P::weaponObj)
        .field("useDistance", &P::useDistance)
        .field("usableTag", &P::usableTag)
        .field("dead", &P::dead)
        .field("aiming", &P::aiming)
        .field("containerRemoved", &P::containerRemoved)
        .field("lastUsed", &P::lastUsed)
        .op("TakeDamage", &P::TakeDamage)
        .op("HealPlayer", &P::HealPlayer)
        .op("Use", &P::Use);
}

}  // namespace heist
