// Target perception: hearing the player's shots, the lean-peek switch and the sight ray.
#include <algorithm>
#include <cmath>

#include "npc/AI.h"
#include "platform/core/Engine.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/playerkit/PlayerWalker.h"
#include "platform/playerkit/PlayerWeaponSet.h"
#include "platform/playerkit/WeaponSlot.h"

namespace heist {

// Leaves its answer in targetVisible, heardPlayer and heardTarget, which engagementHolds reads
// straight afterwards. Hearing is tried before sight, and a shot that is heard ends the pass
// without casting a ray.
void AI::CanSeeTarget() {
    const float t = now();
    // 1. Grace after spawning.
    if (t - spawnTime < 1) return;

    // 2. A stale target: its character switched off, or its object gone from the scene.
    SceneObject* tgt = target.get();
    KitCharacter* tai = TargetAIComponent.get();
    if ((tai && !tai->running()) || (tgt && !tgt->activeInHierarchy())) {
        // Both references go together, so the next search does not pair a new target with the old
        // character's state.
        TargetAIComponent.reset();
        target.reset();
        targetVisible = false;
        heardTarget = false;
        return;
    }

    SceneObject* player = playerObj.get();
    PlayerWalker* walker = playerWalker.get();
    SceneObject* lean = leanObject();
    const CapsuleCollider* capsule = walker ? walker->capsule.get() : nullptr;
    const Vec3 eye = eyePoint();

    // 3. Sensing the player: not for a friend he has never hurt.
    if ((factionNum != 1 || playerAttacked) && capsule && player) {
        const float chest = playerChestHeight();
        const float d = glm::distance(eye, player->position() + Vec3(0, 1, 0) * chest);
        bool peek = true;
        if (huntPlayer) {
            // A hunter has the player set as target on each pass, whatever else he was after, and
            // skips hearing altogether.
            target = Ref<SceneObject>(player);
            targetEyeHeight = chest;
        } else if (!heardPlayer) {
            tgt = target.get();
            PlayerWeaponSet* set = playerWeaponSet.get();
            WeaponSlot* w = set ? set->current() : nullptr;
            // A shot draws only a guard with no target or one already on the player or his lean
            // object; a guard fighting another character stays with that fight.
            if (t - walker->lastDropTime > 2.5f && d < hearingRange() &&
                (tgt == player || (lean && tgt == lean) || !tgt) && w) {
                // The weapon is noted even if it has not fired. That does no harm, since the
                // perception record names it only when heardPlayer is set.
                heardWeapon = Ref<WeaponSlot>(w);
                if (t - w->shootStartTime < 2 && !w->silentShots) {
                    if (lean && tgt == lean) {
                        // The lean object is itself the point to aim at, so no height is added
                        // above it.
                        targetEyeHeight = 0;
                        pursueTarget = true;
                    } else {
                        target = Ref<SceneObject>(player);
                        targetEyeHeight = chest;
                    }
                    heardPlayer = true;
                    // For these 6 s the blind spot further down does not apply.
                    timeout = t + 6;
                    peek = false;
                }
            }
            if (!peek) return;
        }
        if (d < attackRangeAmt) {
            const float leanAmt = std::abs(walker->leanAmt);
            tgt = target.get();
            // An alerted guard aims at the lean object when the player leans out by more than 0.1
            // from more than 2 away. Under either limit the aim returns to the chest. Exactly on a
            // limit neither test holds and the target stays, for example at a lean of 0.1 from a
            // distance of 5.
            if (d > 2 && leanAmt > 0.1f && tgt == player && lean &&
                (attackedTime + 6 > t || heardPlayer)) {
                targetEyeHeight = 0;
                target = Ref<SceneObject>(lean);
            }
            tgt = target.get();
            if ((d < 2 || leanAmt < 0.1f) && lean && tgt == lean) {
                target = Ref<SceneObject>(player);
                targetEyeHeight = chest;
            }
        }
    }

    // 4. Sight applies to the player, his lean object or an acting character.
    tgt = target.get();
    // Read again because the sensing step may have swapped the target.
    tai = TargetAIComponent.get();
    const bool isPlayer = tgt && tgt == player;
    const bool isLean = tgt && lean && tgt == lean;
    if (!tgt || !(isPlayer || isLean || (tai && tai->running()))) {
        targetVisible = false;
        return;
    }

    // 5. Where to look.
    targetPos = aimPointOf(*tgt);
    const Vec3 toTarget = targetPos - eye;
    targetDistance = glm::length(toTarget);
    // A target right on the eye point has no direction, and dividing by its zero distance would
    // spoil the ray and the dot product below.
    targetDirection = targetDistance > 1e-6f ? toTarget / targetDistance : object().forward();

    // 6. Out of range.
    if (targetDistance > attackRangeAmt) {
        targetVisible = false;
        sightBlocked = true;
        return;
    }

    // 7. The sight ray.
    if (PhysicsWorld* world = engine().service<PhysicsWorld>())
        world->raycastAll(eye, targetDirection, targetDistance, hits, searchMask);
    else
        hits.clear();
    // Without a physics service the hit list is empty, nothing blocks, and the target counts as
    // seen.
    sightBlocked = false;

    // 8. The blind spot behind an unalerted guard.
    if (!huntPlayer && !(timeout > t) && !(attackedTime + 6 > t) && isPlayer && !heardPlayer &&
        !(walker && walker->sprintActive) &&
        glm::dot(targetDirection, object().forward()) < -0.45f) {
        // A dot product under -0.45 means more than about 117 degrees off forward. The blind spot
        // hides only the player himself, and hunting, a running timeout, a recent attack, a heard
        // shot or sprinting each lift it.
        sightBlocked = true;
        playerIsBehind = true;
        targetVisible = false;
        return;
    }

    // 9. What the ray met decides, nearest first: the engine returns the hits unordered, and
    // taken in that order a target behind a wall could be seen through it.
    playerIsBehind = false;
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    const Collider* leanCol = walker ? walker->leanCol.get() : nullptr;
    const bool friendlyUnhurt = factionNum == 1 && !playerAttacked;
    SceneObject& self = object();
    bool blocked = false;
    for (const RaycastHit& h : hits) {
        // Child objects count as their owner, so a hit on a limb is a hit on the target, and the
        // guard's own colliders do not block his view. A hit without an object blocks.
        const bool onTarget = h.object && h.object->isDescendantOf(*tgt);
        const bool onSelf = h.object && h.object->isDescendantOf(self);
        if (!onTarget && !onSelf) {
            blocked = true;
            break;
        }
        // For a friend the player has not hurt, the player's own colliders act as a wall, so the
        // ray cannot end in seeing him.
        if (friendlyUnhurt && h.collider &&
            (h.collider == static_cast<const Collider*>(capsule) || h.collider == leanCol)) {
            blocked = true;
            break;
        }
        if (onTarget) {
            // As the hits are sorted, this is the nearest one on the target.
            attackHit = h;
            break;
        }
    }

    if (!blocked) {
        // 10. Seen.
        targetVisible = true;
        pursueTarget = isLean;
        return;
    }
    // 11. Blocked; a fight nearby is still heard.
    sightBlocked = true;
    // A target character who has just fired is noticed through a wall if he is within hearing
    // range, which is enough for engagementHolds.
    if (tai && !huntPlayer && tai->attackTime > t &&
        glm::distance(object().position(), tai->object().position()) < hearingRange()) {
        heardTarget = true;
        timeout = t + 6;
    }
    targetVisible = false;
}

void AI::SearchTarget(Vec3 /*position*/) {
    if (!attackFinished) return;
    SceneObject* tgt = target.get();
    SceneObject* player = playerObj.get();
    SceneObject* lean = leanObject();
    const KitCharacter* tai = TargetAIComponent.get();
    const bool known =
        tgt && ((player && tgt == player) || (lean && tgt == lean) || (tai && tai->running()));
    // With nobody left to look for, the alert ends: clearing timeout also brings the blind spot
    // back.
    if (!known) {
        damaged = false;
        timeout = 0;
        return;
    }
    if (huntPlayer) return;
    speedAmt = runSpeed;
    // Runs to where the target is now; the position passed in is not used.
    TravelToPoint(tgt->position());
}

}  // namespace heist
