/*
 * Keeps one weapon of an ordered list in the player's hands and fires it. Each update reads the
 * input and turns it into a switch or a shot. Switches run as the routine SelectWeapon, which
 * hides the other weapons, waits, and then shows the chosen one; `switching` and `lastSwitchTime`
 * hold back Fire meanwhile. Fire checks the timing and hands over to shoot or meleeStrike, which
 * both cast rays from the main camera and pass a DamageHit to the receiver they find.
 */
#include "platform/playerkit/PlayerWeaponSet.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/playerkit/CameraRig.h"
#include "platform/playerkit/DamageReceiver.h"
#include "platform/playerkit/KitAudio.h"
#include "platform/playerkit/KitLayers.h"
#include "platform/playerkit/KitMath.h"
#include "platform/playerkit/LookControl.h"
#include "platform/playerkit/ObjectPool.h"
#include "platform/playerkit/PlayerController.h"
#include "platform/playerkit/PlayerInput.h"
#include "platform/playerkit/WeaponSlot.h"

namespace heist {

namespace {
float now(const Engine& e) {
    return static_cast<float>(e.time().gameTime);
}
}  // namespace

// Null for an index outside the list, an empty entry or an object without a WeaponSlot. A negative
// `currentWeapon` means nothing is selected, so current() is null then too.
WeaponSlot* PlayerWeaponSet::slot(int index) const {
    if (index < 0 || index >= slotCount()) return nullptr;
    SceneObject* o = weaponOrder[static_cast<std::size_t>(index)].get();
    return o ? o->getComponent<WeaponSlot>() : nullptr;
}

WeaponSlot* PlayerWeaponSet::current() const {
    return slot(currentWeapon);
}

bool PlayerWeaponSet::owns(int index) const {
    const WeaponSlot* w = slot(index);
    return w && w->haveWeapon;
}

void PlayerWeaponSet::show(int index, bool on) {
    if (index < 0 || index >= slotCount()) return;
    if (SceneObject* o = weaponOrder[static_cast<std::size_t>(index)].get()) o->setActive(on);
}

Routine PlayerWeaponSet::SelectWeapon(int index, bool instant, bool silent) {
    // The routine may run on another component (the heist shop starts it on itself): after a
    // wait this weapon set may be gone, so it is reached through a weak handle from then on.
    Ref<PlayerWeaponSet> self(this);
    if (!slot(index)) {
        Log::error("PlayerWeaponSet on " + object().path() + ": no weapon slot " +
                   std::to_string(index) + " (it has " + std::to_string(slotCount()) + ")");
        co_return;
    }
    if (!owns(index)) {
        Log::warning("PlayerWeaponSet on " + object().path() + ": slot " + std::to_string(index) +
                     " is not owned; not selected");
        co_return;
    }
    // During a switch `currentWeapon` still names the old weapon, so asking for it again must go
    // on and replace the pending choice.
    if (index == currentWeapon && !switching) co_return;
    // The latest request wins. If slot 1 is asked for as generation 5 and slot 2 as 6 during the
    // wait, the first routine wakes, sees 6 and ends without touching `switching`, which the
    // second one clears.
    const int generation = ++selectGeneration_;
    switching = true;
    if (!silent && switchSound) playClipAtPoint(engine(), switchSound, object().position());
    for (int i = 0; i < slotCount(); ++i)
        if (i != index) show(i, false);
    if (!instant && switchTime > 0) {
        co_await waitGame(switchTime);
        if (!self || self->selectGeneration_ != generation) co_return;
    }
    PlayerWeaponSet& me = *self;
    me.currentWeapon = index;
    me.show(index, true);
    me.lastSwitchTime = now(me.engine());
    me.switching = false;
    if (const WeaponSlot* w = me.current()) Log::trace("selects " + w->weaponName);
}

void PlayerWeaponSet::SelectSlot(int index) {
    startRoutine(SelectWeapon(index, false, false), "SelectWeapon");
}

// Walks the list in a circle to the next owned slot. With nothing selected, the start is picked so
// that the first slot tried is an end of the list: for four slots, forward gives (-1 + 1 + 4) % 4
// = 0 and backward (0 - 1 + 4) % 4 = 3. The n-th try is the current slot again, so a lone weapon
// is not reselected.
void PlayerWeaponSet::step(int dir) {
    const int n = slotCount();
    if (n == 0) return;
    int i = currentWeapon < 0 ? (dir > 0 ? -1 : 0) : currentWeapon;
    for (int k = 0; k < n; ++k) {
        i = (i + dir + n) % n;
        if (owns(i)) {
            if (i != currentWeapon) SelectSlot(i);
            return;
        }
    }
}

void PlayerWeaponSet::NextWeapon() {
    step(1);
}

void PlayerWeaponSet::PreviousWeapon() {
    step(-1);
}

// The ready time counts from the end of the switch, not from the request.
bool PlayerWeaponSet::ready(const WeaponSlot& w) const {
    return !switching && lastSwitchTime + w.readyTime < now(engine());
}

bool PlayerWeaponSet::Fire() {
    WeaponSlot* w = current();
    if (!w || !w->fires() || offhandThrowActive || !ready(*w)) return false;
    const float t = now(engine());
    // `fireRate` is the least time between shots in seconds: 0.1 allows at most ten a second.
    if (t - w->lastShotTime < w->fireRate) return false;
    // A new burst begins when the trigger was let go or the last shot is long past.
    if (!fireHeld_ || t - w->lastShotTime > w->fireRate * 1.5f) w->shootStartTime = t;
    // Must come after the burst test above, which needs the time of the previous shot.
    w->lastShotTime = t;
    ++w->shotsFired;
    if (w->fireSound) {
        ClipAtPoint s;
        s.volume = w->fireVolume;
        playClipAtPoint(engine(), w->fireSound, object().position(), s);
    }
    if (w->kind == WeaponKind::Melee)
        startRoutine(meleeStrike(Ref<WeaponSlot>(w)), "MeleeStrike");
    else
        shoot(*w);
    return true;
}

void PlayerWeaponSet::shoot(WeaponSlot& w) {
    Engine& e = engine();
    PhysicsWorld* world = e.service<PhysicsWorld>();
    SceneObject* cam = e.mainCamera();
    if (!world || !cam) return;
    SceneObject* shooter = player ? &player->object() : nullptr;
    Log::trace("fires " + w.weaponName);
    const Quat view = cam->rotation();
    // Each pellet is its own ray with the full damage: 8 pellets of 10 can deal 80 to one target.
    // A count of zero still fires one.
    for (int p = 0; p < std::max(1, w.pellets); ++p) {
        Vec3 dir = view * Vec3(0, 0, 1);
        if (w.spread > 0) {
            const float a = Random::rangeFloat(0.f, 6.2831853f);
            // The square root spreads the hits evenly over the disc instead of crowding its
            // centre: a random value of 0.25 gives half the spread.
            const float r = w.spread * std::sqrt(Random::value());
            dir = view * viewRotation(Vec3(r * std::sin(a), r * std::cos(a), 0)) * Vec3(0, 0, 1);
        }
        RaycastHit hit;
        if (!world->raycast(cam->position(), dir, w.range, &hit, kPlayerQueryLayers,
                            QueryTriggers::Ignore) ||
            !hit.object)
            continue;
        // The receiver may sit on a parent of the collider that was hit. Only things without one
        // get a bullet hole.
        DamageReceiver* dr = hit.object->getComponentInParent<DamageReceiver>();
        if (dr) {
            DamageHit d;
            d.amount = w.damage;
            d.attacker = shooter;
            d.point = hit.point;
            d.direction = dir;
            dr->ApplyDamage(d);
        } else if (leaveBulletHoles && !hit.object->compareTag("NoHitMark")) {
            (void)ObjectPool::of(e).placeDecal(hit.point, hit.normal, hit.object);
        }
    }
    // Recoil comes once per shot, after the rays, so it cannot bend the shot that caused it.
    if (CameraRig* rig = CameraRig::main(e)) {
        if (LookControl* look = rig->lookControl.get()) look->addRecoil(w.recoil, 0);
        // The camera's own kick, when its animator has one.
        if (Animator* a = rig->getComponent<Animator>(); a && a->controllerFile())
            a->setTrigger("Recoil");
    }
}

// Aims when the swing delay is over, not when the button was pressed, so the blow lands where the
// camera looks by then. The weapon is fetched again after the wait, since it may be gone.
Routine PlayerWeaponSet::meleeStrike(Ref<WeaponSlot> weapon) {
    if (WeaponSlot* w = weapon.get(); w && w->meleeSwingDelay > 0)
        co_await waitGame(w->meleeSwingDelay);
    WeaponSlot* w = weapon.get();
    Engine& e = engine();
    PhysicsWorld* world = e.service<PhysicsWorld>();
    SceneObject* cam = e.mainCamera();
    if (!w || !world || !cam) co_return;
    RaycastHit hit;
    if (!world->raycast(cam->position(), cam->forward(), w->range, &hit, kPlayerQueryLayers,
                        QueryTriggers::Ignore) ||
        !hit.object)
        co_return;
    if (DamageReceiver* dr = hit.object->getComponentInParent<DamageReceiver>()) {
        DamageHit d;
        d.amount = w->damage;
        d.attacker = player ? &player->object() : nullptr;
        d.point = hit.point;
        d.direction = cam->forward();
        d.melee = true;
        dr->ApplyDamage(d);
    }
}

void PlayerWeaponSet::onFirstFrame() {
    if (!player)
        if (CameraRig* rig = CameraRig::main(engine()))
            if (SceneObject* p = rig->playerObj.get())
                player = Ref<PlayerController>(p->getComponent<PlayerController>());
    for (int i = 0; i < slotCount(); ++i)
        if (i != currentWeapon) show(i, false);
    // Checking ownership here avoids the warning SelectWeapon would log for a player who starts
    // without this weapon.
    if (currentWeapon < 0 && owns(firstWeapon))
        startRoutine(SelectWeapon(firstWeapon, true, true), "SelectWeapon");
}

void PlayerWeaponSet::onUpdate() {
    PlayerController* pc = player.get();
    PlayerInput* in = pc ? pc->input() : nullptr;
    if (!in || pc->dead) return;
    in->poll();
    if (in->nextWeaponPress) NextWeapon();
    if (in->previousWeaponPress) PreviousWeapon();
    WeaponSlot* w = current();
    if (w && in->fireRelease) w->releaseTime = now(engine());
    // A held trigger calls Fire every frame for automatic weapons; the `fireRate` test inside
    // spaces the shots.
    if (w && (in->firePress || (in->fireHold && w->automatic))) (void)Fire();
    if (w && in->meleePress && w->kind == WeaponKind::Melee) (void)Fire();
    // Stored last, so that Fire above sees the trigger as it was in the frame before and a fresh
    // press starts a new burst.
    fireHeld_ = in->fireHold;
}

void PlayerWeaponSet::reflect(TypeBuilder<PlayerWeaponSet>& t) {
    using S = PlayerWeaponSet;
    t.field("weaponOrder", &S::weaponOrder)
        .field("firstWeapon", &S::firstWeapon)
        .field("switchTime", &S::switchTime)
        .field("switchSound", &S::switchSound)
        .field("player", &S::player)
        .field("leaveBulletHoles", &S::leaveBulletHoles)
        .field("currentWeapon", &S::currentWeapon)
        .field("lastSwitchTime", &S::lastSwitchTime)
        .field("switching", &S::switching)
        .field("offhandThrowActive", &S::offhandThrowActive)
        .op("SelectSlot", &S::SelectSlot)
        .op("NextWeapon", &S::NextWeapon)
        .op("PreviousWeapon", &S::PreviousWeapon)
        .op("Fire", &S::FireNow);
}

}  // namespace heist
