// Attack and turning: the engagement loop, one shot, and the turn toward a point.
#include <algorithm>
#include <cmath>

#include "npc/AI.h"
#include "platform/anim/Animator.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/nav/NavAgent.h"
#include "platform/playerkit/NpcAttackUnit.h"

namespace heist {

// Each pass checks the target, speaks, chases, looks and then fires or searches, and ends with a
// wait. Every co_return ends the engagement, and engaging() turns false with it. A hunter leaves
// only when it has no target: the range limit and the search timeout are skipped for it.
Routine AI::AttackTarget() {
    for (;;) {
        // 1. A scene younger than a second gets a moment first.
        if (engine().time().sinceSceneLoad < 1) co_await waitGame(1);

        // 2. No target, or its character switched off: the engagement is over.
        SceneObject* tgt = target.get();
        const KitCharacter* tai = TargetAIComponent.get();
        // A target without a character component, such as the one a hunter is given, does not
        // count as switched off.
        if (!tgt || (tai && !tai->running() && !huntPlayer)) {
            damaged = false;
            heardPlayer = false;
            heardTarget = false;
            timeout = 0;
            TargetAIComponent.reset();
            co_return;
        }

        // 3, 4. One voice line at most per cycle: the alert first, taunts after it.
        const float t = now();
        // While an unspoken alert exists this test fails and the alert below is played. That also
        // sets lastTauntTime, so with a tauntDelay of 2 the first taunt comes more than 2 s later,
        // and then by chance on each cycle.
        if (lastTauntTime + tauntDelay < t && Random::value() < tauntChance &&
            (alertTaunt || alertSnds.empty()) && !tauntSnds.empty()) {
            playVoice(tauntSnds[static_cast<std::size_t>(
                          Random::range(0, static_cast<int>(tauntSnds.size()) - 1))],
                      tauntVol, true);
            lastTauntTime = t;
        } else if (!alertTaunt && !alertSnds.empty()) {
            playVoice(alertSnds[static_cast<std::size_t>(
                          Random::range(0, static_cast<int>(alertSnds.size()) - 1))],
                      alertVol, true);
            lastTauntTime = t;
            // Within this loop the flag is cleared only when a search times out, so the alert is
            // not repeated while the fight goes on.
            alertTaunt = true;
        }

        // 5, 6. Chase.
        const float d = glm::distance(object().position(), tgt->position());
        SceneObject* player = playerObj.get();
        SceneObject* lean = leanObject();
        if (huntPlayer) {
            InitializeAnim();
            target = playerObj;
            speedAmt = runSpeed;
            if (player) TravelToPoint(player->position());
        } else {
            // The player's lean object counts as the player here, so a shot heard while he peeks
            // around a corner draws the character too.
            if (heardPlayer && ((player && tgt == player) || (lean && tgt == lean))) {
                InitializeAnim();
                speedAmt = runSpeed;
                SearchTarget(tgt->position());
            }
            if (heardTarget) {
                InitializeAnim();
                speedAmt = runSpeed;
                SearchTarget(tgt->position());
            }
            // With a range of 30, a target at 31 ends the engagement. Walking speed is left behind
            // for the next travel order.
            if (d > attackRangeAmt) {
                target.reset();
                speedAmt = walkSpeed;
                co_return;
            }
        }

        // 7, 8. Look.
        tgt = target.get();
        if (tgt) {
            lastVisibleTargetPosition = pursueTarget && lean ? lean->position() : aimPointOf(*tgt);
        }
        // The result comes back through targetVisible, not as a return value.
        CanSeeTarget();

        bool shot = false;
        if (targetVisible) {
            // 9. Seen: chase from afar, turn and fire from near.
            timeout = now() + 6;
            if (d > shootRange) {
                if (!huntPlayer) SearchTarget(lastVisibleTargetPosition);
            } else {
                // A running turn is left alone, since it follows the target by itself and can span
                // several cycles. Restarting it each time would only reset its 2 s limit.
                if (!turning) {
                    stopRoutine("RotateTowards");
                    startRoutine(RotateTowards(lastVisibleTargetPosition, 20, 2, true),
                                 "RotateTowards");
                }
                speedAmt = 0;
                SetSpeed(0);
                if (NavAgent* a = agent.get()) a->setSpeed(0);
            }
            InitializeAnim();
            // Set back after the stop above so that the next travel order runs; the agent itself
            // is not moved by this.
            speedAmt = runSpeed;
            // The firing cone is horizontal: a height difference does not count.
            Vec3 flat = lastVisibleTargetPosition - eyePoint();
            flat.y = 0;
            Vec3 fwd = object().forward();
            fwd.y = 0;
            // Stays at 180, which is outside a normal firing cone, when the target is straight
            // above or below and there is no horizontal direction to compare. The clamp further
            // down keeps rounding from pushing the cosine past 1, where acos gives no number.
            float angle = 180;
            if (glm::length(flat) > 1e-6f && glm::length(fwd) > 1e-6f)
                angle = glm::degrees(std::acos(
                    std::clamp(glm::dot(glm::normalize(flat), glm::normalize(fwd)), -1.f, 1.f)));
            // With shootAngle 3, a target 2 degrees off is fired at, while one 4 degrees off makes
            // the character stand and go on turning.
            if (d < shootRange && angle < shootAngle && attackFinished) {
                RoutineHandle h = startRoutine(Shoot(), "Shoot");
                // The loop rests until the shot is over, so no chase or search order is given
                // meanwhile.
                co_await waitRoutine(h);
                shot = true;
            } else if (d <= shootRange) {
                speedAmt = 0;
                SetSpeed(0);
                stopAgent();
            }
        } else if (!huntPlayer && attackFinished) {
            // 10. Lost: search until the timeout, then give up where it stands.
            if (!(timeout > now())) {
                // Clearing these makes the next engagement start afresh, with its alert line
                // first.
                heardPlayer = false;
                heardTarget = false;
                alertTaunt = false;
                speedAmt = 0;
                SetSpeed(0);
                stopAgent();
                target.reset();
                co_return;
            }
            InitializeAnim();
            speedAmt = runSpeed;
            SetSpeed(runSpeed);
            SearchTarget(lastVisibleTargetPosition);
        }
        (void)shot;

        // 11.
        if (animInit)
            co_await nextFrame();
        else
            co_await waitGame(cycleTime());
    }
}

Routine AI::Shoot() {
    speedAmt = 0;
    // Must come before SetSpeed(0), which would otherwise be free to switch to idle. It also makes
    // TravelToPoint refuse orders until the shot ends.
    attackFinished = false;
    SetSpeed(0);
    stopAgent();
    setAnimState(3);
    if (Animator* a = AnimatorComponent.get()) a->setTrigger("Attack");
    co_await waitGame(delayShootTime);
    if (NpcAttackUnit* u = attackUnit.get()) {
        // Read at the moment of firing, so a change of difficulty applies to the very next shot.
        u->damageScale = difficulty().damage;
        (void)u->Fire();
    }
    if (cancelAttackTaunt)
        if (SoundSource* v = vocalFx.get()) v->stop();
    // For these 2 s SetSpeed does not switch to idle.
    attackTime = now() + 2;
    // With a delay of 0.35 and a shotDuration of 0, this wait is 0.35 to 1.1 s, so the whole shot
    // takes 0.7 to 1.45 s. The random part keeps the rhythm uneven.
    co_await waitGame(delayShootTime + Random::rangeFloat(shotDuration, shotDuration + 0.75f));
    attackFinished = true;
    // Set directly because SetSpeed may still be holding idle back: with the default timings
    // attackTime has not passed yet.
    setAnimState(0);
}

void AI::startRotateTowards(Vec3 position, float rotationSpeed, float turnTimer, bool attacking) {
    // Only one turn may run under this name, as two would pull the rotation toward different
    // points.
    stopRoutine("RotateTowards");
    startRoutine(RotateTowards(position, rotationSpeed, turnTimer, attacking), "RotateTowards");
}

Routine AI::RotateTowards(Vec3 position, float rotationSpeed, float turnTimer, bool attacking) {
    const float start = now();
    SetSpeed(0);
    stopAgent();
    // The turn lasts its full time even once the character faces the point, which lets it keep
    // tracking a moving target.
    while (now() - start < turnTimer && !cancelRotate) {
        turning = true;
        Vec3 aim = position;
        SceneObject* tgt = target.get();
        const KitCharacter* tai = TargetAIComponent.get();
        SceneObject* player = playerObj.get();
        // While the lean object is pursued, the aim is the point AttackTarget refreshes each
        // cycle. `position` is moved along as well, so that the last lean position remains the
        // goal if the pursuit ends during the turn.
        if (pursueTarget) {
            if (SceneObject* lean = leanObject()) position = lean->position();
            aim = lastVisibleTargetPosition;
        } else if (tgt && attacking && ((player && tgt == player) || (tai && tai->running()))) {
            aim = aimPointOf(*tgt);
            lastVisibleTargetPosition = aim;
        } else {
            aim = position;
            lastVisibleTargetPosition = aim;
        }
        const Vec3 pos = object().position();
        const float dx = aim.x - pos.x;
        const float dz = aim.z - pos.z;
        if (dx == 0 || dz == 0) break;
        // Yaw 0 looks along +Z, hence x before z: dx 3 and dz 3 give 45 degrees.
        const Quat want = glm::angleAxis(std::atan2(dx, dz), Vec3(0, 1, 0));
        // The fraction of the remaining angle turned this frame. At speed 20 and 0.02 s it is 0.4,
        // so 90 degrees shrink to 54; from 0.05 s on the clamp makes it the whole angle without
        // overshooting.
        const float f = std::clamp(rotationSpeed * engine().time().delta, 0.f, 1.f);
        const Quat q = glm::slerp(object().rotation(), want, f);
        // Reduced to its yaw: the guard never pitches or rolls.
        const Vec3 fwd = q * Vec3(0, 0, 1);
        object().setRotation(glm::angleAxis(std::atan2(fwd.x, fwd.z), Vec3(0, 1, 0)));
        co_await nextFrame();
    }
    // Cleared on leaving, so one cancel request ends one turn. With `turning` false again,
    // AttackTarget may start the next.
    cancelRotate = false;
    turning = false;
}

}  // namespace heist
