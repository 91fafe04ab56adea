// Patrol and stand watch: the two loops of a character that is not engaged.
#include <algorithm>

#include "npc/AI.h"
#include "npc/PerceptionLog.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/playerkit/NpcDirectory.h"
#include "platform/playerkit/PlayerWalker.h"
#include "platform/playerkit/WaypointRoute.h"

namespace heist {

// For 6 s after being attacked the character reaches six times as far: an attackRange of 20 with a
// sightRange of 1 gives 120, then 20 again. CanSeeTarget compares against this result, so both
// loops refresh it first.
void AI::refreshAttackRange() {
    attackRangeAmt =
        (attackedTime + 6 > now() ? 6 * attackRange : attackRange) * difficulty().sightRange;
}

void AI::ignorePlayerCollisions() {
    // Once: the player walks through guards and guards through the player.
    if (collisionState) return;
    SceneObject* p = playerObj.get();
    const PlayerWalker* w = playerWalker.get();
    const CapsuleCollider* capsule = w ? w->capsule.get() : nullptr;
    // Leaving before the flag is set means the next pass tries again, until the player is active
    // and has a capsule.
    if (!p || !p->activeInHierarchy() || !capsule) return;
    for (const auto& c : colliders)
        if (const Collider* mine = c.get()) ignoreCollision(*mine, *capsule, true);
    collisionState = true;
}

// Hearing is enough without a visible target, but a target that is merely set is not.
bool AI::engagementHolds() const {
    return (target && targetVisible) || heardPlayer || heardTarget;
}

void AI::stopHere() {
    speedAmt = 0;
    stopAgent();
    SetSpeed(0);
    // The idle state is held back until the attack has finished and attackTime has passed, so
    // stopping does not cut off a shot's animation.
    if (attackFinished && attackTime < now()) setAnimState(0);
}

// Two distances keep the follower from flickering between gaits. With pickNextDestDist at 2 he
// stops within 2, runs beyond 4, and in between drops to a walk only once 2 s have passed since he
// last had to run; until then speedAmt is left as it was.
void AI::followStep(bool initializeAnim) {
    SceneObject* p = playerObj.get();
    if (!p) return;
    const Vec3 playerPos = p->position();
    const float d = glm::distance(object().position(), playerPos);
    const float r = pickNextDestDist;
    if (d <= r) stopHere();
    if (d > 2 * r) {
        speedAmt = runSpeed;
        lastRunTime = now();
    } else if (d > r && lastRunTime + 2 < now()) {
        // A running follower keeps running for 2 s after it last needed to.
        speedAmt = walkSpeed;
    }
    if (initializeAnim) InitializeAnim();
    TravelToPoint(playerPos);
}

// The record is made before the routine starts, so it shows the target and flags that set the
// attack off. The handle is kept because both loops wait on it.
void AI::startAttack() {
    PerceptionLog::record(*this);
    attackRoutine_ = startRoutine(AttackTarget(), "AttackTarget");
}

// Walks the route back and forth: four waypoints give 0, 1, 2, 3, 2, 1, 0, 1. The direction lives
// in countBackwards and flips at either end. The route needs at least two waypoints, which is why
// Patrol deals with a single one before calling.
SceneObject* AI::PickNextWaypoint(SceneObject* /*current*/, int index) {
    WaypointRoute* route = waypointRoute.get();
    if (!route) return nullptr;
    const int n = route->count();
    if (countBackwards) {
        if (index == 0) {
            countBackwards = false;
            return route->at(1);
        }
        return route->at(index - 1);
    }
    if (index >= n - 1) {
        countBackwards = true;
        return route->at(index - 1);
    }
    return route->at(index + 1);
}

// Each hand-over starts the next routine and then returns, so Patrol and its successor do not both
// steer. A pass first settles the waypoint, then senses, and moves only if no attack began and the
// last shot is over.
Routine AI::Patrol() {
    for (;;) {
        if (huntPlayer) {
            startRoutine(SpawnNPC(), "SpawnNPC");
            co_return;
        }
        WaypointRoute* route = waypointRoute.get();
        SceneObject* wp = curWayPoint.get();
        if (!wp || !route) {
            startRoutine(StandWatch(), "StandWatch");
            co_return;
        }
        const Vec3 w = wp->position();
        const float r = pickNextDestDist;
        const float d = glm::distance(object().position(), w);
        const int i = route->indexOf(wp);
        const int n = route->count();
        if (patrolOnce && i == n - 1) {
            if (d < r) {
                speedAmt = 0;
                // The last waypoint becomes the post, so StandWatch holds the character there
                // instead of sending him back to where he started.
                startPosition = w;
                startRoutine(StandWatch(), "StandWatch");
                co_return;
            }
        } else if (d < r) {
            if (n == 1) {
                speedAmt = 0;
                startPosition = w;
                startRoutine(StandWatch(), "StandWatch");
                co_return;
            }
            // w still holds the old waypoint's position for the rest of this pass; the new one is
            // headed for on the next.
            curWayPoint = Ref<SceneObject>(PickNextWaypoint(wp, i));
            // A character from the spawn pool runs to its first waypoint, then walks.
            if (spawned && glm::distance(object().position(), w) < r) walkOnPatrol = true;
        }

        refreshAttackRange();
        ignorePlayerCollisions();
        CanSeeTarget();
        if (engagementHolds()) {
            startAttack();
            co_await waitRoutine(attackRoutine_);
            co_await waitGame(cycleTime());
            // The attack may have changed the target, the position or huntPlayer, so the pass
            // starts over instead of moving on values read before it.
            continue;
        }
        if (NpcDirectory* dir = npcDirectory.get())
            dir->FindClosestTarget(object(), *this, object().position(), attackRangeAmt,
                                   factionNum);
        if (attackTime > now()) {  // busy for 2 s after a shot
            co_await waitGame(cycleTime());
            continue;
        }
        if (!orderedMove && !followPlayer) {
            speedAmt = walkOnPatrol ? walkSpeed : runSpeed;
            TravelToPoint(w);
        } else if (!orderedMove && followPlayer) {
            followStep(false);
        } else if (orderedMove && followPlayer) {
            speedAmt = walkOnPatrol ? walkSpeed : runSpeed;
            TravelToPoint(w);
        } else if (glm::distance(object().position(), startPosition) > r) {
            // An ordered move without following leaves the route and runs to startPosition. Once
            // within pickNextDestDist, StandWatch takes over with that same point as its post.
            speedAmt = runSpeed;
            TravelToPoint(startPosition);
        } else {
            stopHere();
            startRoutine(StandWatch(), "StandWatch");
            co_return;
        }
        co_await waitGame(cycleTime());
    }
}

// Unlike Patrol, this loop ends only for huntPlayer. It holds startPosition, and whoever changes
// that field moves the post.
Routine AI::StandWatch() {
    for (;;) {
        if (huntPlayer) {
            startRoutine(SpawnNPC(), "SpawnNPC");
            co_return;
        }
        refreshAttackRange();
        ignorePlayerCollisions();
        CanSeeTarget();
        if (engagementHolds()) {
            startAttack();
            // After the attack the same pass goes on to the movement below, which brings the
            // character back to his post or to the player.
            co_await waitRoutine(attackRoutine_);
        } else if (NpcDirectory* dir = npcDirectory.get()) {
            dir->FindClosestTarget(object(), *this, object().position(), attackRangeAmt,
                                   factionNum);
        }
        if (!(attackTime > now())) {
            if (followPlayer && !orderedMove) {
                followStep(true);
            } else if (glm::distance(object().position(), startPosition) > pickNextDestDist) {
                // An order is carried out at a run, while drifting back to the post is done at a
                // walk.
                speedAmt = orderedMove ? runSpeed : walkSpeed;
                InitializeAnim();
                TravelToPoint(startPosition);
            } else {
                stopHere();
            }
        }
        // While animInit is set the loop runs each frame, not once per cycle, so the start of a
        // movement is not held up by the cycle time.
        if (animInit)
            co_await nextFrame();
        else
            co_await waitGame(cycleTime());
    }
}

}  // namespace heist
