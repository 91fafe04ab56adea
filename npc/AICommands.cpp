// Orders to a character (use, ordered moves, faction changes) and its debug drawing.
#include "npc/AI.h"
#include "npc/PerceptionLog.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/DebugDraw.h"

namespace heist {

// The two halves are independent: the first acts at most once per 0.5 s, while the second counts
// each use, so quick presses that no longer switch between follow and stay still lead to the joke.
void AI::CommandNPC() {
    const float t = now();
    // 1. Follow or stay, for a friend that follows on use, at most every 0.5 s.
    if (factionNum == 1 && followOnUse && t > commandedTime + 0.5f) {
        cancelRotate = false;
        // Both loops let an ordered move override following, so the order has to be dropped here
        // or a new "follow" would have no effect.
        orderedMove = false;
        commandedTime = t;
        if (attackFinished && !turning) {
            if (SceneObject* p = playerObj.get()) {
                // The turn under way is stopped by name first, otherwise two turns would steer the
                // character at once.
                stopRoutine("RotateTowards");
                startRoutine(RotateTowards(p->position(), 10, 2, false), "RotateTowards");
            }
        }
        // Spoken answers wait until the joke clip has run out: a 4 s joke begun at 10 s keeps them
        // silent until just after 14 s. The switch itself still happens.
        const bool jokeQuiet = !jokeFx || jokePlaying + jokeFx->length < t;
        if (followPlayer) {
            if ((stayFx1 || stayFx2) && jokeQuiet)
                playVoice(Random::value() > 0.5f ? stayFx1 : stayFx2, 0, false);
            // StandWatch walks back to startPosition, so the spot where he was told to stay
            // becomes his post.
            startPosition = object().position();
            followPlayer = false;
        } else {
            if ((followFx1 || followFx2) && jokeQuiet)
                playVoice(Random::value() > 0.5f ? followFx1 : followFx2, 0, false);
            followPlayer = true;
        }
    }
    // 2. The joke behind rapid repeated use.
    if (jokeFx && factionNum == 1 && followOnUse) {
        // talkedTime is the previous counted use, so each press must come within 0.5 s of the last
        // one. With jokeActivate at 3, the fourth quick press plays the joke; a slower press
        // resets the count and is not counted itself.
        float reference = talkedTime;
        if (jokeCount == 0) {
            reference = t;
            talkedTime = t;
        }
        if (t < reference + 0.5f) {
            talkedTime = t;
            ++jokeCount;
            if (jokeCount > jokeActivate) {
                const ClipRef& joke =
                    jokeFx2 ? (Random::value() > 0.5f ? jokeFx : jokeFx2) : jokeFx;
                playVoice(joke, 0, false);
                jokePlaying = t;
                jokeCount = 0;
            }
        } else {
            jokeCount = 0;
        }
    }
}

// Nothing moves here; the loops pick the order up on their next pass. With runToPos false, Patrol
// carries on with its route and only StandWatch walks to the new position.
void AI::GoToPosition(Vec3 position, bool runToPos) {
    cancelRotate = true;  // a running turn ends on its next frame
    orderedMove = runToPos;
    startPosition = position;
}

// The target was chosen under the old faction, so it is dropped; the loops pass the new number to
// FindClosestTarget.
void AI::ChangeFaction(int factionChange) {
    factionNum = factionChange;
    target.reset();
}

void AI::onDrawDebug() {
    const SceneObject& o = object();
    const Vec3 up = o.up();
    const Vec3 eye = o.position() + up * eyeHeight;
    if (drawDebugGizmos) {
        const Color yellow{1, 1, 0, 1}, red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0.4f, 1, 1};
        DebugDraw::sphere(o.position(), 0.2f, yellow);
        DebugDraw::sphere(o.position() + up * eyeHeight, 0.2f, red);
        bool blocked = false;
        if (PhysicsWorld* w = engine().service<PhysicsWorld>())
            blocked = w->linecast(eye, lastVisibleTargetPosition);
        DebugDraw::line(eye, lastVisibleTargetPosition, blocked ? red : green);
        DebugDraw::sphere(lastVisibleTargetPosition, 0.2f, blocked ? red : green);
        if (const SceneObject* tgt = target.get())
            DebugDraw::line(eye, tgt->position() + up * targetEyeHeight, yellow);
        DebugDraw::sphere(eye + o.forward() * 0.6f, 0.2f, green);
        // A quarter turn about the vertical gives a sideways vector, so the blue spheres mark the
        // agent's width at eye height. Without an agent both sit on the eye.
        const Vec3 left = glm::angleAxis(glm::radians(-90.f), Vec3(0, 1, 0)) * o.forward();
        const NavAgent* a = getComponent<NavAgent>();
        const float r = a ? a->radius() : 0.f;
        DebugDraw::sphere(eye + left * r, 0.2f, blue);
        DebugDraw::sphere(eye - left * r, 0.2f, blue);
    }
    // The ray that started the engagement under way, whatever the gizmo switch says.
    if (engaging() && lastPerception.valid) {
        const Color cyan{0, 1, 1, 1};
        // Eye and aim are stored values, so this ray stays where the engagement began while the
        // other shapes follow the character.
        DebugDraw::line(lastPerception.eye, lastPerception.aim, cyan);
        DebugDraw::sphere(lastPerception.aim, 0.15f, cyan);
    }
}

}  // namespace heist
