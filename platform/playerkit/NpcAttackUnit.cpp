/*
 * Turns a character's current target into one hit-scan shot and reports it through damage, flash
 * and sound. Fire() makes its refusal checks before it writes any state, so a refused call leaves
 * the timer, the counters and the last-shot fields as they were. An accepted shot records its end
 * point, which onDrawDebug() later draws. HideFlash() runs by name from the delayed call that
 * Fire() queues.
 */
#include "platform/playerkit/NpcAttackUnit.h"

#include <cmath>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/playerkit/DamageReceiver.h"
#include "platform/playerkit/KitAudio.h"
#include "platform/playerkit/KitCharacter.h"
#include "platform/render/DebugDraw.h"

namespace heist {

KitCharacter* NpcAttackUnit::character() const {
    return object().getComponentInParent<KitCharacter>();
}

bool NpcAttackUnit::Fire() {
    Engine& e = engine();
    const float now = static_cast<float>(e.time().gameTime);
    // The starting lastFireTime of -16 lets the first shot through: at game time 0 the gap is 16
    // seconds, well over the default 0.5.
    if (now - lastFireTime < fireRate) return false;
    KitCharacter* me = character();
    SceneObject* target = me ? me->target.get() : nullptr;
    if (!target) return false;
    SceneObject& self = me->object();
    const Vec3 from = muzzle ? muzzle->position() : self.position() + Vec3(0, 1, 0) * me->eyeHeight;
    const Vec3 aim = target->position() + target->up() * me->targetEyeHeight;
    Vec3 dir = aim - from;
    const float len = glm::length(dir);
    // Written as a negated test so that a NaN length is refused as well as a zero one; either
    // would ruin the division below.
    if (!(len > 1e-4f)) return false;
    dir /= len;
    // Near vertical, the cross product with world up shrinks toward zero and can't be normalized,
    // so the X axis stands in.
    if (aimSpread > 0) {
        // A uniform direction within the spread cone around the aim.
        const Vec3 side = std::abs(dir.y) < 0.99f ? glm::normalize(glm::cross(dir, Vec3(0, 1, 0)))
                                                  : Vec3(1, 0, 0);
        const Vec3 up = glm::cross(side, dir);
        const float spin = Random::rangeFloat(0, glm::two_pi<float>());
        // The square root spreads shots evenly over the cone's disc instead of crowding its
        // centre: with aimSpread 2.5, a draw of 0.25 gives 0.5 × 2.5 = 1.25 degrees.
        const float off = glm::radians(aimSpread) * std::sqrt(Random::value());
        dir = glm::normalize(dir + std::tan(off) * (std::cos(spin) * side + std::sin(spin) * up));
    }
    // Stamped before the ray cast, so a miss uses up the interval too.
    lastFireTime = now;
    ++shotsFired;
    lastShotEnd = from + dir * range;
    lastHitObject.reset();

    if (PhysicsWorld* world = e.service<PhysicsWorld>()) {
        world->raycastAll(from, dir, range, hits_, hitMask, QueryTriggers::Ignore);
        const RaycastHit* nearest = nullptr;
        // The hits are searched for the smallest distance, so their order in the list doesn't
        // matter.
        for (const RaycastHit& h : hits_) {
            if (h.object && h.object->isDescendantOf(self)) continue;  // the shooter's own body
            if (!nearest || h.distance < nearest->distance) nearest = &h;
        }
        if (nearest) {
            lastShotEnd = nearest->point;
            lastHitObject = Ref<SceneObject>(nearest->object);
            DamageReceiver* r =
                nearest->object ? nearest->object->getComponentInParent<DamageReceiver>() : nullptr;
            // Something without a receiver still stops the shot, so a wall shields whatever stands
            // behind it; shotsHit counts only hits on a receiver.
            if (r) {
                ++shotsHit;
                DamageHit hit;
                hit.amount = damage * damageScale;
                hit.attacker = &self;
                hit.point = nearest->point;
                hit.direction = dir;
                r->ApplyDamage(hit);
            }
        }
    }

    if (SceneObject* flash = muzzleFlash.get()) {
        flash->setActive(true);
        // Without the cancel, an earlier shot's pending call would hide this flash too soon when
        // shots follow each other faster than flashTime.
        cancelInvoke("HideFlash");
        invokeLater("HideFlash", flashTime);
    }
    if (fireSound) {
        ClipAtPoint s;
        s.volume = fireVolume;
        s.maxDistance = 60;
        playClipAtPoint(e, fireSound, from, s);
    }
    return true;
}

void NpcAttackUnit::HideFlash() {
    if (SceneObject* flash = muzzleFlash.get()) flash->setActive(false);
}

void NpcAttackUnit::onDrawDebug() {
    // The last shot's track, for a fifth of a second.
    const float now = static_cast<float>(engine().time().gameTime);
    if (now - lastFireTime > 0.2f) return;
    const KitCharacter* me = character();
    // The start is taken afresh at each draw, so it moves with the shooter while the end stays
    // put.
    const Vec3 from = muzzle ? muzzle->position()
                      : me   ? me->object().position() + Vec3(0, me->eyeHeight, 0)
                             : object().position();
    DebugDraw::line(from, lastShotEnd, Color{1, 0.8f, 0.2f, 1});
}

void NpcAttackUnit::reflect(TypeBuilder<NpcAttackUnit>& t) {
    using A = NpcAttackUnit;
    t.field("damage", &A::damage)
        .field("fireRate", &A::fireRate)
        .field("aimSpread", &A::aimSpread)
        .field("range", &A::range)
        .fieldWith("hitMask", "int",
                   [](A& a, const DataNode& n, LoadContext& ctx) {
                       int v = 0;
                       if (!FieldCodec<int>::decode(n, v, ctx)) return false;
                       // The cast keeps the bit pattern, so -1 in the data selects all 32 layers.
                       a.hitMask = static_cast<std::uint32_t>(v);
                       return true;
                   })
        .field("muzzle", &A::muzzle)
        .field("muzzleFlash", &A::muzzleFlash)
        .field("flashTime", &A::flashTime)
        .field("fireSound", &A::fireSound)
        .field("fireVolume", &A::fireVolume)
        .field("shotsFired", &A::shotsFired)
        .op("Fire", &A::FireNow)
        .op("HideFlash", &A::HideFlash);
}

}  // namespace heist
