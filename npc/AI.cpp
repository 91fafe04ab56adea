/*
 * Brings a character into the scene and holds the movement, animation and sound helpers its
 * behaviours share. Enabling resets the state, adds the sound sources and starts SpawnNPC, which
 * after a short wait hands over to AttackTarget, Patrol or StandWatch. A travel order has two
 * steps: speedAmt is set first, then TravelToPoint sends the agent off and calls SetSpeed.
 * SetSpeed picks the animation and writes stepInterval, by which the footstep and model yaw loops
 * tell moving from standing. Death stops all routines and then starts the fall.
 */
#include "npc/AI.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/playerkit/CameraRig.h"
#include "platform/playerkit/DamageReceiver.h"
#include "platform/playerkit/NpcAttackUnit.h"
#include "platform/playerkit/NpcDirectory.h"
#include "platform/playerkit/NpcSpawnPool.h"
#include "platform/playerkit/PlayerWalker.h"
#include "platform/playerkit/PlayerWeaponSet.h"
#include "platform/playerkit/WaypointRoute.h"
#include "platform/playerkit/WeaponSlot.h"

namespace heist {

float AI::now() const {
    return static_cast<float>(engine().time().gameTime);
}

DifficultyFactors AI::difficulty() const {
    // The cast lets this const method reach the settings through a non-const engine.
    return currentDifficulty(const_cast<Engine&>(engine()).settings());
}

double AI::cycleTime() const {
    return 0.3 * static_cast<double>(difficulty().reactionTime);
}

float AI::hearingRange() const {
    return listenRange * difficulty().hearingRange;
}

Vec3 AI::eyePoint() const {
    return object().position() + upVec * eyeHeight;
}

SceneObject* AI::leanObject() const {
    const PlayerWalker* w = playerWalker.get();
    return w ? w->leanObj.get() : nullptr;
}

bool AI::engaging() const {
    // The handle is empty before the first engagement and again after death, so it is tested
    // before the routine is looked up.
    return attackRoutine_ && routineRunning(attackRoutine_);
}

float AI::playerChestHeight() const {
    const PlayerWalker* w = playerWalker.get();
    // Without a walker a capsule height of 2 is assumed, which gives 0.5; a capsule of 1.8 gives
    // 0.45.
    return 0.25f * (w ? w->capsuleHeight() : 2.f);
}

Vec3 AI::aimPointOf(const SceneObject& t) const {
    // Measured along the target's own up axis. targetEyeHeight is a field of this character, not
    // of `t`, so it has to be set to suit the current target before this is called.
    return t.position() + t.up() * targetEyeHeight;
}

void AI::setAnimState(int state) {
    if (Animator* a = AnimatorComponent.get()) a->setInteger("AnimState", state);
}

void AI::stopAgent() {
    if (NavAgent* a = agent.get()) a->setStopped(true);
}

// ---- Enabling and the first frame ----

void AI::readPlayer() {
    CameraRig* rig = CameraRig::main(engine());
    // Without a rig the references keep their earlier values, so a later call can still fill them
    // in.
    if (!rig) return;
    playerObj = rig->playerObj;
    playerTransform = rig->playerObj;
    SceneObject* w = rig->weaponObj.get();
    playerWeaponSet =
        Ref<PlayerWeaponSet>(w ? w->getComponentInChildren<PlayerWeaponSet>(true) : nullptr);
    SceneObject* p = playerObj.get();
    playerWalker = Ref<PlayerWalker>(p ? p->getComponent<PlayerWalker>() : nullptr);
}

void AI::onEnable() {
    myTransform = Ref<SceneObject>(&object());
    upVec = Vec3(0, 1, 0);
    startPosition = object().position();
    timeout = 0;
    // Lies in the past on purpose: at game time 0 this moment is already 16 s old.
    attackedTime = -16;
    // Also a moment in the past, two clip lengths before time 0: a clip of 3 s gives -6.
    if (jokeFx) jokePlaying = -2 * jokeFx->length;
    collisionState = false;
    // A shot or turn cut off by a deactivation would otherwise leave the guard unable to take
    // travel orders or start turns ever again.
    attackFinished = true;
    turning = false;
    cancelRotate = false;

    auto addSource = [this](float volume) {
        SoundSource* s = object().addComponent<SoundSource>();
        s->playOnCreate = false;
        s->spatialBlend = 1;
        s->volume = volume;
        s->pitch = 1;
        s->loop = false;
        s->maxDistance = 10;
        return Ref<SoundSource>(s);
    };
    footstepsFx = addSource(footStepVol);
    vocalFx = addSource(vocalVol);
    // Spoken lines are voices: the voice volume applies, the music ducks under them.
    if (SoundSource* v = vocalFx.get()) v->group = AudioGroup::Voice;

    searchMask = kSearchMask;
    // From here on objectWithAnims is set. When it is the character's own object, the model yaw
    // loop and the fall are not started, because both would turn the character itself.
    if (!objectWithAnims) objectWithAnims = Ref<SceneObject>(&object());
    AnimatorComponent = Ref<Animator>(objectWithAnims->getComponentInChildren<Animator>(true));

    readPlayer();
    attackUnit = Ref<NpcAttackUnit>(getComponent<NpcAttackUnit>());
    damageReceiver = Ref<DamageReceiver>(getComponent<DamageReceiver>());
    colliders.clear();
    for (Collider* c : object().getComponentsInChildren<Collider>(true)) colliders.emplace_back(c);
    // With attackRange 30 and a sight factor of 1 this is 30; a factor of 0.5 would give 15.
    attackRangeAmt = attackRange * difficulty().sightRange;
    setAnimState(0);

    // deathHooked_ is not reset at enabling, so a character switched off and on again still has
    // one listener and onDeath runs once per death. The listener holds a Ref and tests it, so it
    // does nothing once the character is gone.
    if (DamageReceiver* d = damageReceiver.get(); d && !deathHooked_) {
        deathHooked_ = true;
        Ref<AI> self(this);
        d->onDeath.addListener([self] {
            if (AI* ai = self.get()) ai->onDeath();
        });
    }

    // When `spawned` is set, enabling starts no behaviour and startSpawn has to be called instead.
    // Old routines are stopped first, so that two sets of loops never run side by side.
    if (!spawned) {
        stopAllRoutines();
        startRoutine(SpawnNPC(), "SpawnNPC");
    }
}

void AI::onFirstFrame() {
    Engine& e = engine();
    NPCMgrObj = Ref<SceneObject>(e.findByName(NpcDirectory::kObjectName));
    SceneObject* mgr = NPCMgrObj.get();
    npcDirectory = Ref<NpcDirectory>(mgr ? mgr->getComponent<NpcDirectory>() : nullptr);
    if (NpcDirectory* d = npcDirectory.get()) d->add(*this);
    // Read again: a rig that starts running after this character (later in the scene file)
    // was not there at enabling.
    readPlayer();
    agent = Ref<NavAgent>(getComponent<NavAgent>());
    // A chance of 0.25 removes about three characters in four; at 1 the character stays.
    if (Random::value() > randomSpawnChance) {
        // Gone before it ever acts: the directory forgets it too, so that nothing proposes it.
        if (NpcDirectory* d = npcDirectory.get()) d->remove(*this);
        e.destroy(&object());
    }
}

void AI::onDeath() {
    // The body stays where it fell; nothing of the behaviour goes on.
    stopAllRoutines();
    // An empty handle makes engaging() false from now on.
    attackRoutine_ = {};
    if (NavAgent* a = agent.get()) {
        a->resetPath();
        a->setStopped(true);
    }
    // Marks the character as standing for whatever still reads the interval.
    stepInterval = -1;
    target.reset();
    TargetAIComponent.reset();
    if (Animator* a = AnimatorComponent.get()) a->play("Death");
    if (SoundSource* v = vocalFx.get()) v->stop();
    // Has to come after stopAllRoutines, which would end the fall too. A model that is the
    // character's own object is left as it is, since that object must stay in place.
    if (objectWithAnims.get() != &object()) startRoutine(Fall(), "Fall");
}

Routine AI::Fall() {
    // The body tips onto its back about its feet over 0.6 s.
    SceneObject* body = objectWithAnims.get();
    if (!body) co_return;
    const Quat from = body->localRotation();
    const Quat to = from * glm::angleAxis(glm::radians(-85.f), Vec3(1, 0, 0));
    for (float t = 0; t < 0.6f; t += engine().time().delta) {
        const float k = t / 0.6f;
        // Squaring k makes the fall start slowly and speed up: at 0.3 s k is 0.5, so a quarter of
        // the 85 degrees, about 21, is done.
        body->setLocalRotation(glm::slerp(from, to, k * k));
        co_await nextFrame();
    }
    // The loop ends before it draws k = 1, so the final pose is set here.
    body->setLocalRotation(to);
}

// ---- Spawning ----

void AI::startSpawn() {
    startRoutine(SpawnNPC(), "SpawnNPC");
}

// Runs its checks in order and ends in one of three behaviours: the hunt, the patrol or the post.
// The agent is looked up again because this can run before onFirstFrame has fetched it.
Routine AI::SpawnNPC() {
    co_await waitGame(0.1);
    agent = Ref<NavAgent>(getComponent<NavAgent>());
    NavAgent* a = agent.get();
    if (!a) co_return;
    a->setEnabled(false);
    a->setEnabled(true);
    a->setSpeed(runSpeed);
    a->setAcceleration(60);
    // The agent gets one more frame to find the mesh. If it fails again the routine ends before
    // any loop is started, so the character stands without steps, patrol or perception cycles.
    if (!a->isOnNavMesh()) {
        co_await nextFrame();
        if (!a->isOnNavMesh()) {
            Log::info(kNoNavMeshLine);
            co_return;
        }
    }
    spawnTime = now();
    startRoutine(PlayFootSteps(), "PlayFootSteps");
    if (objectWithAnims.get() != &object()) startRoutine(UpdateModelYaw(), "UpdateModelYaw");

    // A hunter knows its target from the start. The target and aim height are set before
    // AttackTarget starts, because that loop ends at once when it finds no target.
    if (huntPlayer) {
        factionNum = 2;
        target = playerObj;
        targetEyeHeight = playerChestHeight();
        attackRange = 2048;
        if (SceneObject* p = playerObj.get())
            lastVisibleTargetPosition = p->position() + p->up() * targetEyeHeight;
        // The handle is kept because engaging() reads it.
        attackRoutine_ = startRoutine(AttackTarget(), "AttackTarget");
        speedAmt = runSpeed;
        if (SceneObject* p = playerObj.get()) TravelToPoint(p->position());
        co_return;
    }
    WaypointRoute* route = waypointRoute.get();
    // firstWaypoint counts from 1 and the route from 0, so 1 means at(0). Without a route or a
    // waypoint there, the character stands watch instead.
    SceneObject* first = route ? route->at(firstWaypoint - 1) : nullptr;
    if (!standWatch && first) {
        curWayPoint = Ref<SceneObject>(first);
        speedAmt = runSpeed;
        startPosition = first->position();
        TravelToPoint(first->position());
        startRoutine(Patrol(), "Patrol");
        co_return;
    }
    TravelToPoint(startPosition);
    startRoutine(StandWatch(), "StandWatch");
}

// ---- Movement and animation ----

void AI::InitializeAnim() {
    // The first call sets animInit and later calls clear it, since this method leaves
    // animInitialized set. AttackTarget waits a single frame instead of a full cycle while
    // animInit is set, so a second call within the same cycle brings the full wait back.
    if (animInit || animInitialized) {
        animInit = false;
    } else {
        animInit = true;
        animInitialized = true;
    }
}

// With walkSpeed 1, a speed of 6 runs, 1 walks and 0 stands. Any speed counts as standing while
// the agent has no path.
void AI::SetSpeed(float speed) {
    const NavAgent* a = agent.get();
    const bool path = a && a->hasPath();
    if (speed > walkSpeed && path) {
        setAnimState(2);
        stepInterval = runStepTime;
    } else if (speed > 0 && path) {
        setAnimState(1);
        stepInterval = walkStepTime;
    } else {
        // The idle state is held back during a shot and until attackTime has passed, so that
        // stopping does not cut the attack animation short.
        if (attackFinished && attackTime < now()) setAnimState(0);
        stepInterval = -1;
    }
}

void AI::TravelToPoint(Vec3 position) {
    // Travel orders are dropped, not queued, while a shot is under way; a caller that still wants
    // to move has to ask again.
    if (!attackFinished) return;
    NavAgent* a = agent.get();
    if (!a) return;
    (void)a->setDestination(position);
    a->setStopped(false);
    a->setSpeed(speedAmt);
    // Comes after setDestination because SetSpeed looks at whether the agent has a path.
    SetSpeed(speedAmt);
}

Routine AI::UpdateModelYaw() {
    for (;;) {
        const float want = stepInterval > 0 ? movingYaw : idleYaw;
        // Limits the turn to 180 degrees a second: a frame of 0.02 s moves the yaw by 3.6 degrees
        // at most, so a change of 90 takes half a second.
        const float maxStep = 180.f * engine().time().delta;
        yawAmt += std::clamp(want - yawAmt, -maxStep, maxStep);
        if (SceneObject* m = objectWithAnims.get())
            m->setLocalRotation(glm::angleAxis(glm::radians(yawAmt), Vec3(0, 1, 0)));
        co_await nextFrame();
    }
}

Routine AI::PlayFootSteps() {
    for (;;) {
        // The list is tested first because an empty one would leave no valid index to draw.
        if (!footSteps.empty() && stepInterval > 0) {
            if (SoundSource* s = footstepsFx.get()) {
                s->pitch = 1;
                s->volume = footStepVol;
                s->clip = footSteps[static_cast<std::size_t>(
                    Random::range(0, static_cast<int>(footSteps.size()) - 1))];
                s->play();
            }
        }
        // While standing the loop looks again every frame, so the first step sounds as soon as the
        // character moves. Waiting on an interval of -1 or 0 would not pace the loop.
        if (stepInterval > 0)
            co_await waitGame(stepInterval);
        else
            co_await nextFrame();
    }
}

void AI::playVoice(const ClipRef& clip, float volume, bool setVolume) {
    SoundSource* v = vocalFx.get();
    if (!v || !clip) return;
    // With setVolume false the line is spoken at whatever volume was set last on the shared
    // source.
    if (setVolume) v->volume = volume;
    v->pitch = Random::rangeFloat(0.94f, 1.f);
    v->spatialBlend = 1;
    v->clip = clip;
    v->play();
}

// ---- Registry ----

void AI::reflect(TypeBuilder<AI>& t) {
    // The strings are the names under which fields and operations are looked up, so renaming a
    // member must leave its string alone. The SpawnNPC operation is bound to startSpawn, which
    // runs the routine through startRoutine.
    t.base<NpcCharacter>()
        .field("playerObj", &AI::playerObj)
        .field("objectWithAnims", &AI::objectWithAnims)
        .field("randomSpawnChance", &AI::randomSpawnChance)
        .field("runSpeed", &AI::runSpeed)
        .field("walkSpeed", &AI::walkSpeed)
        .field("idleYaw", &AI::idleYaw)
        .field("movingYaw", &AI::movingYaw)
        .field("patrolOnce", &AI::patrolOnce)
        .field("followOnUse", &AI::followOnUse)
        .field("pickNextDestDist", &AI::pickNextDestDist)
        .field("vocalVol", &AI::vocalVol)
        .field("stayFx1", &AI::stayFx1)
        .field("stayFx2", &AI::stayFx2)
        .field("followFx1", &AI::followFx1)
        .field("followFx2", &AI::followFx2)
        .field("jokeFx", &AI::jokeFx)
        .field("jokeFx2", &AI::jokeFx2)
        .field("jokeActivate", &AI::jokeActivate)
        .field("tauntSnds", &AI::tauntSnds)
        .field("alertSnds", &AI::alertSnds)
        .field("cancelAttackTaunt", &AI::cancelAttackTaunt)
        .field("tauntDelay", &AI::tauntDelay)
        .field("tauntChance", &AI::tauntChance)
        .field("tauntVol", &AI::tauntVol)
        .field("alertVol", &AI::alertVol)
        .field("footSteps", &AI::footSteps)
        .field("footStepVol", &AI::footStepVol)
        .field("walkStepTime", &AI::walkStepTime)
        .field("runStepTime", &AI::runStepTime)
        .field("shootRange", &AI::shootRange)
        .field("attackRange", &AI::attackRange)
        .field("listenRange", &AI::listenRange)
        .field("shotDuration", &AI::shotDuration)
        .field("shootAngle", &AI::shootAngle)
        .field("delayShootTime", &AI::delayShootTime)
        .field("drawDebugGizmos", &AI::drawDebugGizmos)
        .field("weaponObj", &AI::weaponObj)
        .field("targetDamageReceiver", &AI::targetDamageReceiver)
        .field("AnimationComponent", &AI::AnimationComponent)
        .field("animSpeed", &AI::animSpeed)
        .field("recycleNpcObjOnDeath", &AI::recycleNpcObjOnDeath)
        .field("walkAnimSpeed", &AI::walkAnimSpeed)
        .field("runAnimSpeed", &AI::runAnimSpeed)
        .field("stepTime", &AI::stepTime)
        .field("leadPlayer", &AI::leadPlayer)
        .field("playerFollow", &AI::playerFollow)
        .field("followed", &AI::followed)
        .field("moveToFx1", &AI::moveToFx1)
        .field("moveToFx2", &AI::moveToFx2)
        .field("shootAnimSpeed", &AI::shootAnimSpeed)
        .field("randShotDelay", &AI::randShotDelay)
        .field("lastVisibleTime", &AI::lastVisibleTime)
        .field("targetRadius", &AI::targetRadius)
        .field("damagedState", &AI::damagedState)
        .field("lastDamageTime", &AI::lastDamageTime)
        .op("SpawnNPC", &AI::startSpawn)
        .op("ChangeFaction", &AI::ChangeFaction);
}

}  // namespace heist
