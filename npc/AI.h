#pragma once
// AI: the behaviour of every non-player character (a guard, or a friendly companion).
//
// The character moves over the navigation mesh with its NavAgent, animates through the
// Animator on `objectWithAnims` ("AnimState" 0 idle, 1 walk, 2 run, 3 attack; trigger
// "Attack"), speaks and steps through two SoundSources it adds at every enabling, and fires
// through the kit's NpcAttackUnit on its object. Its behaviour is a set of routines:
//   SpawnNPC      decides the first behaviour (0.1 s after enabling; inert without a mesh)
//   Patrol        walks the WaypointRoute 0, 1, ..., n-1, n-2, ..., 0, ... (0.3 s cycles)
//   StandWatch    holds the post `startPosition` (0.3 s cycles)
//   AttackTarget  chases, turns to and fires at a seen or heard target (0.3 s cycles);
//                 Shoot and RotateTowards run beside it
//   UpdateModelYaw, PlayFootSteps  for the whole life of the character
// Perception is CanSeeTarget, called on every cycle: hearing the player's shots, the
// player's lean object when he peeks around a corner, and a sight ray with a blind spot
// behind the character. The kit's NpcDirectory on "NPC Manager" proposes targets by distance.
//
// The player's difficulty (progress/Difficulty.h) scales what the character reads of its
// settings when it uses them: the engagement range (`attackRange`, how far it sees), the range
// it hears shots in (`listenRange`), its decision cycles (0.3 s), and the damage of its shots
// (through the attack unit). On normal every factor is 1 and the values are used as they are.
//
// Distances are world units, angles degrees, times game seconds (Time::gameTime) unless told
// otherwise.
#include <string>
#include <vector>

#include "npc/PerceptionLog.h"
#include "platform/audio/SoundClip.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/playerkit/NpcCharacter.h"
#include "progress/Difficulty.h"

namespace heist {

class Animator;
class Collider;
class DamageReceiver;
class NavAgent;
class NpcAttackUnit;
class NpcDirectory;
class PlayerWalker;
class PlayerWeaponSet;
class SoundSource;
class WeaponSlot;

class AI : public NpcCharacter {
public:
    // ---- References ----
    Ref<SceneObject> playerObj;
    Ref<SceneObject> playerTransform;
    Ref<SceneObject> NPCMgrObj;
    Ref<PlayerWalker> playerWalker;
    Ref<NpcAttackUnit> attackUnit;
    Ref<PlayerWeaponSet> playerWeaponSet;
    Ref<WeaponSlot> heardWeapon;  ///< (state) the player's weapon as the hearing test last saw it
    Ref<DamageReceiver> damageReceiver;
    Ref<NpcDirectory> npcDirectory;
    Ref<NavAgent> agent;
    std::vector<Ref<Collider>> colliders;  ///< (state) every collider of the character
    bool collisionState = false;           ///< (state) collisions with the player are off
    Ref<Animator> AnimatorComponent;
    Ref<SceneObject> objectWithAnims;
    /// Chance (0 to 1) that the character stays in the scene on its first frame.
    float randomSpawnChance = 1.0f;
    Ref<SceneObject> myTransform;  ///< (state)
    Vec3 upVec{0, 1, 0};           ///< (state)

    // ---- Movement and animation ----
    float runSpeed = 6.0f;
    /// Walking speed; also the threshold between the walk and the run animation.
    float walkSpeed = 1.0f;
    float speedAmt = 1.0f;  ///< (state) speed of the next travel order
    float lastRunTime = 0;  ///< (state) when a follower last chose to run
    float idleYaw = 0;      ///< model yaw relative to the character while standing
    float movingYaw = 0;    ///< ... and while moving
    float yawAmt = 0;       ///< (state)
    bool animInit = false;  ///< (state) see InitializeAnim
    bool animInitialized = false;
    float stepInterval = 0;  ///< (state) seconds between footsteps; -1 standing

    // ---- Orders and route ----
    bool patrolOnce = false;
    Ref<SceneObject> curWayPoint;  ///< (state)
    bool followOnUse = false;
    bool orderedMove = false;  ///< (state)
    float commandedTime = 0;   ///< (state)
    float talkedTime = 0;      ///< (state)
    bool countBackwards = false;
    /// Arrival radius: closer than this to a destination counts as arrived.
    float pickNextDestDist = 2.5f;
    Vec3 startPosition{0, 0, 0};  ///< (state) the post, or an ordered move's destination
    float spawnTime = 0;          ///< (state) perception stays off for 1 s after it

    // ---- Voice and footsteps ----
    float vocalVol = 0.7f;
    ClipRef stayFx1, stayFx2, followFx1, followFx2;
    ClipRef jokeFx, jokeFx2;
    int jokeActivate = 33;
    float jokePlaying = 0;  ///< (state)
    int jokeCount = 0;      ///< (state)
    std::vector<ClipRef> tauntSnds;
    std::vector<ClipRef> alertSnds;
    bool cancelAttackTaunt = false;
    float lastTauntTime = 0;  ///< (state)
    float tauntDelay = 2.0f;
    float tauntChance = 0.5f;
    float tauntVol = 0.7f;
    float alertVol = 0.7f;
    bool alertTaunt = false;  ///< (state)
    Ref<SoundSource> vocalFx;
    Ref<SoundSource> footstepsFx;
    std::vector<ClipRef> footSteps;
    float footStepVol = 0.5f;
    float walkStepTime = 1.0f;
    float runStepTime = 1.0f;

    // ---- Perception and attack ----
    float shootRange = 15;
    /// Base engagement range; 2048 for hunters.
    float attackRange = 30;
    float attackRangeAmt = 30;  ///< (state) attackRange, or 6 × it for 6 s after a hit
    float listenRange = 30;
    float shotDuration = 0;
    float shootAngle = 3;
    float delayShootTime = 0.35f;
    bool drawDebugGizmos = false;
    bool targetVisible = false;  ///< (state)
    Vec3 targetPos{0, 0, 0};     ///< (state)
    float targetDistance = 0;    ///< (state)
    Vec3 targetDirection{0, 0, 1};
    std::vector<RaycastHit> hits;  ///< (state) hits of the last sight ray
    RaycastHit attackHit;          ///< (state)
    bool sightBlocked = false;     ///< (state)
    bool pursueTarget = false;     ///< (state) the target is the player's lean object
    float timeout = 0;             ///< (state) searching lasts until then
    bool heardTarget = false;      ///< (state)
    bool attackFinished = true;    ///< (state)
    bool turning = false;          ///< (state)
    bool cancelRotate = false;     ///< (state)
    /// Layers the sight ray hits (set at every enabling: 0, 10, 11, 13 and 20).
    std::uint32_t searchMask = 0;

    // ---- Public fields no behaviour reads (kept for scene files) ----
    Ref<SceneObject> weaponObj;
    Ref<SceneObject> targetDamageReceiver;
    Ref<SceneObject> AnimationComponent;
    float animSpeed = 1, walkAnimSpeed = 1, runAnimSpeed = 1, stepTime = 0, shootAnimSpeed = 1;
    bool recycleNpcObjOnDeath = false, leadPlayer = false, playerFollow = false, followed = false;
    ClipRef moveToFx1, moveToFx2;
    float randShotDelay = 0.75f, lastVisibleTime = 0, targetRadius = 0, lastDamageTime = 0;
    bool damagedState = false;

    /// (state) What started the character's last engagement ("why was I seen").
    PerceptionRecord lastPerception;

    static constexpr std::uint32_t kSearchMask = 1059841u;  // layers 0, 10, 11, 13, 20
    static constexpr const char* kNoNavMeshLine =
        "<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or "
        "reposition NPC closer to navmesh.";

    // ---- Routines and operations ----
    Routine SpawnNPC();
    Routine Patrol();
    Routine StandWatch();
    Routine AttackTarget();
    Routine Shoot();
    Routine RotateTowards(Vec3 position, float rotationSpeed, float turnTimer, bool attacking);
    Routine UpdateModelYaw();
    Routine PlayFootSteps();
    /// The dead body's fall (its model tips over; the character's own object stays).
    Routine Fall();

    void CommandNPC() override;
    void GoToPosition(Vec3 position, bool runToPos) override;
    void ChangeFaction(int factionChange);
    void startSpawn() override;
    void startRotateTowards(Vec3 position, float rotationSpeed, float turnTimer,
                            bool attacking) override;

    void CanSeeTarget();
    void SearchTarget(Vec3 position);
    void InitializeAnim();
    void SetSpeed(float speed);
    void TravelToPoint(Vec3 position);
    /// The waypoint after `current` (at index `index`, -1 when absent); may flip
    /// countBackwards.
    SceneObject* PickNextWaypoint(SceneObject* current, int index);

    /// The character's eye point: its position + world up × eyeHeight.
    [[nodiscard]] Vec3 eyePoint() const;
    /// The player's lean object, or null.
    [[nodiscard]] SceneObject* leanObject() const;
    /// The attack loop runs (an engagement is under way).
    [[nodiscard]] bool engaging() const;

    /// The player's difficulty, read where it applies, so a change holds at once.
    [[nodiscard]] DifficultyFactors difficulty() const;
    /// Seconds between two decision cycles (0.3 on normal).
    [[nodiscard]] double cycleTime() const;
    /// The range within which shots and fights are heard (`listenRange` on normal).
    [[nodiscard]] float hearingRange() const;

    void onEnable() override;
    void onFirstFrame() override;
    void onDrawDebug() override;
    static void reflect(TypeBuilder<AI>& t);

private:
    float now() const;
    /// The player, his walker and his weapon set, from the camera rig on the main camera.
    void readPlayer();
    void setAnimState(int state);
    void stopAgent();
    void refreshAttackRange();
    void ignorePlayerCollisions();
    [[nodiscard]] bool engagementHolds() const;
    void stopHere();
    void followStep(bool initializeAnim);
    void playVoice(const ClipRef& clip, float volume, bool setVolume);
    void startAttack();
    void onDeath();
    [[nodiscard]] Vec3 aimPointOf(const SceneObject& target) const;
    [[nodiscard]] float playerChestHeight() const;

    RoutineHandle attackRoutine_;
    bool deathHooked_ = false;
};

}  // namespace heist
