/*
 * Plays a list of mission steps by working the controls as a player would, one tick at a time. A
 * tick clears the look axes, updates what is known of guards and zones, and runs the handler of
 * the current step, which reads the game's state and sets axes, holds, presses or taps. The
 * handlers share phase_, phaseSince_ and attempts_, which beginStep resets, and walk through go(),
 * which keeps its goal and route between ticks. Done moves on to the next step, while Failed
 * leaves the plan where it is. The plan has to be given with setPlan before the first tick.
 */
#include "tools/bot/BotActor.h"

#include <algorithm>
#include <cmath>

#include "interactions/CarEnterExit.h"
#include "interactions/CarEyeSight.h"
#include "interactions/Doors.h"
#include "interactions/LootItem.h"
#include "interactions/ShopZones.h"
#include "interactions/StoreInventory.h"
#include "interactions/ToolGates.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/playerkit/KitLayers.h"
#include "platform/playerkit/PlayerController.h"
#include "platform/playerkit/PlayerWalker.h"
#include "platform/playerkit/PlayerWeaponSet.h"
#include "platform/render/UiDrawList.h"
#include "platform/ui/UiButton.h"
#include "tools/bot/BotCar.h"
#include "tools/bot/BotControls.h"
#include "tools/bot/BotScreen.h"

namespace heist {

namespace {

constexpr const char* kUse = "Use";
constexpr const char* kCrouch = "Crouch";
/// How long the bot keeps at a step that shows no progress before it gives up.
constexpr double kStepPatience = 90;
/// Within this of a guard the bot crouches, keeps its route fresh and waits for clear ground.
constexpr float kGuardCare = 22;
/// Longest wait for a guard to look away, game seconds.
constexpr double kMaxWait = 8;

/// The object, or the nearest of its parents, tagged `tag`.
SceneObject* taggedUp(SceneObject* o, const std::string& tag) {
    while (o && !o->compareTag(tag)) o = o->parent();
    return o;
}

// Joins the digits found anywhere in the text: "x 12" gives 12, but "1/3" would give 13. Text
// without digits counts as 0, which stepSell takes as nothing to sell.
int parseCount(const std::string& s) {
    int n = 0;
    bool any = false;
    for (char ch : s)
        if (ch >= '0' && ch <= '9') {
            n = n * 10 + (ch - '0');
            any = true;
        }
    return any ? n : 0;
}

}  // namespace

std::string describeStep(const PlanStep& step) {
    std::string s(MissionPlan::kindName(step.kind));
    if (step.kind == PlanStepKind::Buy) s += " tool " + std::to_string(step.tool);
    const SceneObject* o = step.at.get();
    return s + " at " + (o ? o->path() : std::string("(nothing)"));
}

BotActor::BotActor(Engine& engine, BotControls& controls)
    : engine_(engine), controls_(controls), nav_(engine) {}

BotActor::~BotActor() = default;

// Clearing started_ makes the next tick with a player survey the map again and begin at the first
// step.
void BotActor::setPlan(std::vector<PlanStep> steps) {
    plan_ = std::move(steps);
    step_ = 0;
    started_ = false;
}

double BotActor::now() const {
    return engine_.time().gameTime;
}

// Lets go of the controls so that the player does not walk on after the failure. step_ stays as it
// is, so another tick would run the same step again.
BotActor::State BotActor::fail(std::string why) {
    failure_ = std::move(why);
    BotBody::stop(controls_);
    controls_.hold("Run", false);
    if (verbose) Log::info("bot: step " + std::to_string(step_ + 1) + " failed: " + failure_);
    return State::Failed;
}

// Drops what the previous step left behind. Without a goal, go() plans a new route; without
// volumeGoalOf_, enterVolume looks for its spot again. entry_ records where the bot stood, which
// stepReach uses as the way out.
void BotActor::beginStep() {
    phase_ = 0;
    phaseSince_ = now();
    attempts_ = 0;
    haveGoal_ = false;
    badSpots_.clear();
    entry_ = body_.feet();
    volumeGoalOf_.reset();
    walk_.clear();
    if (verbose && step_ < plan_.size())
        Log::info("bot: step " + std::to_string(step_ + 1) + ": " + describeStep(plan_[step_]));
}

// A step may finish in mid-walk, for example when a door opens on approach, so the movement is
// released here before the next step begins.
void BotActor::finishStep() {
    walk_.clear();
    haveGoal_ = false;
    controls_.axis(BotBody::kMoveX, 0);
    controls_.axis(BotBody::kMoveY, 0);
    controls_.hold("Run", false);
}

BotActor::State BotActor::tick() {
    // The look axes are this frame's mouse movement: nothing moves the view unless a step
    // says so again.
    controls_.axis(BotBody::kLookX, 0);
    controls_.axis(BotBody::kLookY, 0);
    // Until there is a player to attach to, the tick waits as Busy. The patience limit below does
    // not apply yet.
    if (!body_.player() && !body_.attach(engine_)) return State::Busy;
    if (!started_) {
        started_ = true;
        map_.survey(engine_);
        // The map gets a pointer to the live guard list, so routes planned later see the guards as
        // last updated.
        map_.guards = &guards_;
        beginStep();
    }
    // Stamped before the step runs, so that go() knows when the player was last inside a zone and
    // can hold back from re-entering it too soon.
    if (const BotZone* z = map_.zoneAt(body_.position())) z->lastInside = now();
    if (now() >= nextSurvey_) {
        // Guards switched off count too (an alarm wakes them); a spawn pool makes new ones.
        guards_.survey(engine_, body_.object());
        nextSurvey_ = now() + 5;
    } else {
        guards_.refresh();
    }
    if (step_ >= plan_.size()) {
        BotBody::stop(controls_);
        return State::Done;
    }
    const PlanStep& s = plan_[step_];
    if (!s.at) {
        // A loot item leaves the world when taken: by this step's use, or earlier.
        if (s.kind == PlanStepKind::Use) {
            // The usual ending at the bottom of tick() is not reached from here, so the step is
            // closed and the next one begun in this branch.
            finishStep();
            ++step_;
            if (step_ < plan_.size()) beginStep();
            return step_ < plan_.size() ? State::Busy : State::Done;
        }
        return fail(describeStep(s) + ": the step's object is gone");
    }
    // Counted from the last change of phaseSince_, not from the start of the step. Walking does
    // not renew it, so one long walk has 90 s; the handlers' own retries are limited by attempts_
    // instead.
    if (now() - phaseSince_ > kStepPatience)
        return fail(describeStep(s) + ": no progress for " + std::to_string(int(kStepPatience)) +
                    " s");
    State st = State::Busy;
    switch (s.kind) {
        case PlanStepKind::Buy:
            st = stepBuy(s);
            break;
        case PlanStepKind::Gate:
            st = stepGate(s);
            break;
        case PlanStepKind::Use:
            st = stepUse(s);
            break;
        case PlanStepKind::Sell:
            st = stepSell(s);
            break;
        case PlanStepKind::Drive:
            st = stepDrive(s);
            break;
        case PlanStepKind::Deliver:
            st = stepDeliver(s);
            break;
        case PlanStepKind::Reach:
            st = stepReach(s, false);
            break;
        case PlanStepKind::Leave:
            st = stepReach(s, true);
            break;
    }
    if (st != State::Done) return st;
    if (verbose) Log::info("bot: step " + std::to_string(step_ + 1) + " done");
    finishStep();
    ++step_;
    if (step_ < plan_.size()) {
        beginStep();
        return State::Busy;
    }
    return State::Done;
}

// ---- Walking ----

BotActor::Go BotActor::go(const Vec3& goal, float radius) {
    const Vec3 feet = body_.feet();
    // Near guards: crouched (a shorter detection range), no running (it gives the blind spot
    // away); under fire: up and running to break their sight.
    const bool engaged = guards_.anyEngaged();
    const bool guarded = guards_.nearest(feet) < kGuardCare;
    // A guard that has the player as its target sees him crouched or not: then only speed
    // helps. In a watcher's sight volume the clock runs: speed again.
    const bool marked = engaged || guards_.anyMarked();
    const Vec3 soon = walk_.active() ? walk_.ahead(feet, 1.5f) : feet;
    const bool watched = map_.zoneAt(feet) || map_.zoneAt(soon);
    // A goal inside a guard's detection range, even crouched, cannot be reached unnoticed:
    // then the quicker the better.
    const bool hopeless = guards_.noticedBy(goal, true) > 0;
    // With a guard 15 m away that has noticed nothing, the bot crouches and does not run. If that
    // guard is engaged, it stands and may run, just as it does when no guard is within 22 m.
    walk_.crouch = guarded && !marked && !watched && !hopeless;
    walk_.mayRun = !guarded || marked || watched || hopeless;
    // Set before the route calls below, so that the cost of passing guards is judged for the
    // stance the bot will walk in.
    map_.crouched = walk_.crouch;
    // Callers may work the goal out anew every tick; a shift of up to 0.2 m keeps the current
    // route and its count of replans.
    if (!haveGoal_ || glm::distance(goal, goal_) > 0.2f) {
        goal_ = goal;
        goalRadius_ = radius;
        haveGoal_ = true;
        replans_ = 0;
        directUntil_ = -1;
        walk_.start(nav_.route(feet, goal_, &map_), radius);
        lastPlan_ = now();
    } else if (guarded && directUntil_ < 0 && now() - lastPlan_ > 1.0 &&
               (now() - lastPlan_ > 3.0 || exposedAhead(feet))) {
        // The guards have moved on: the cheapest way from here may be another.
        walk_.start(nav_.route(feet, goal_, &map_), goalRadius_);
        // Near guards a new route comes at most once a second when the way ahead is exposed, and
        // otherwise after three seconds, so the bot does not keep switching between ways.
        lastPlan_ = now();
    }
    // A sight volume fails the mission when the player is inside it 4 s after any moment he was
    // inside before: once out, stay out until those moments have passed.
    if (walk_.active() && !map_.zoneAt(feet)) {
        const BotZone* z = map_.zoneAt(walk_.ahead(feet, 0.8f));
        // A negative lastInside means the zone has not been entered yet. With a wait time of 4 s,
        // a zone left at 100 s keeps the bot outside until 104.4 s.
        if (z && z->lastInside >= 0 && now() - z->lastInside < CarEyeSight::waitTime + 0.4) {
            controls_.axis(BotBody::kMoveX, 0);
            controls_.axis(BotBody::kMoveY, 0);
            walk_.pause(now());
            return Go::Walking;
        }
    }
    if (guarded && !marked && !watched && !hopeless && walk_.active() && directUntil_ < 0) {
        // The way ahead in a guard's sight and here not: wait for it to look elsewhere.
        const Vec3 next = walk_.ahead(feet, 1.5f);
        // Waiting makes sense just where the bot is unseen now; standing still in a guard's sight
        // would make things worse.
        if (guards_.seenBy(next, walk_.crouch) > 0 && guards_.seenBy(feet, walk_.crouch) == 0) {
            if (waitSince_ < 0) waitSince_ = now();
            // When the wait runs out, waitSince_ stays set, so the bot walks on instead of
            // beginning another 8 s. It is cleared once this spot or the next no longer fits the
            // condition.
            if (now() - waitSince_ < kMaxWait) {
                controls_.axis(BotBody::kMoveX, 0);
                controls_.axis(BotBody::kMoveY, 0);
                controls_.hold("Run", false);
                // Crouch works as a toggle, so it is pressed only when the stance differs from the
                // wanted one.
                if (body_.crouched() != walk_.crouch) controls_.press(kCrouch);
                walk_.pause(now());
                return Go::Walking;
            }
        } else {
            waitSince_ = -1;
        }
    }
    if (directUntil_ >= 0) {
        // Past the end of the mesh's route (an opening the mesh does not know): straight on.
        const Vec2 d = flatXZ(goal_) - flatXZ(feet);
        if (glm::length(d) < goalRadius_) {
            controls_.axis(BotBody::kMoveX, 0);
            controls_.axis(BotBody::kMoveY, 0);
            return Go::There;
        }
        // Straight walking has no route to follow round an obstacle, so it gets a fixed time, four
        // seconds from the end of the route.
        if (now() > directUntil_) return Go::Failed;
        // The target is taken at the height of the feet, so the view stays level, and just the
        // heading is used.
        body_.turnTo(controls_, 4.f, BotBody::anglesToward(feet, Vec3(goal_.x, feet.y, goal_.z)).y);
        // The push on the stick follows the distance: 0.5 at half a metre, full from 1 m on, and
        // no less than 0.35 so that the last bit is not a crawl.
        body_.walk(controls_, d, std::clamp(glm::length(d), 0.35f, 1.f));
        return Go::Walking;
    }
    switch (walk_.tick(body_, controls_, now())) {
        case BotWalk::Status::Walking:
            return Go::Walking;
        case BotWalk::Status::Arrived:
            // Arrived means the end of the route, which may stop short of the goal. It counts if
            // the goal is near on the ground and less than 1.5 m up or down, which rules out the
            // floor above or below.
            if (glm::length(flatXZ(goal_) - flatXZ(feet)) < goalRadius_ + 0.05f &&
                std::abs(goal_.y - feet.y) < 1.5f)
                return Go::There;
            directUntil_ = now() + 4;
            return Go::Walking;
        case BotWalk::Status::Stuck:
            break;
    }
    // Six new routes are allowed for one goal, and getting stuck a seventh time gives up.
    if (++replans_ > 6) return Go::Failed;
    const Vec2 h = walk_.stuckHeading();
    // Marks a spot half a metre ahead of where the walk stuck, so that the next route goes round
    // what the mesh does not show.
    map_.addObstacle(walk_.stuckAt() + Vec3(h.x, 0, h.y) * 0.5f, 0.6f);
    walk_.start(nav_.route(feet, goal_, &map_), goalRadius_);
    return Go::Walking;
}

// Looks at four points along the route, up to 8 m ahead, in the present stance. go() uses it to
// replan earlier than the three seconds.
bool BotActor::exposedAhead(const Vec3& feet) const {
    for (float d : {2.f, 4.f, 6.f, 8.f})
        if (guards_.seenBy(walk_.ahead(feet, d), walk_.crouch) > 0) return true;
    return false;
}

// Walks to the middle of a trigger volume and waits there for the game to react. The caller judges
// success and passes it as `done`; this method by itself ends in Busy or Failed.
BotActor::State BotActor::enterVolume(SceneObject& volume, bool done) {
    if (done) return State::Done;
    if (volumeGoalOf_.get() != &volume) {
        // Where the volume's middle meets the mesh; volumes stay put, so once per step.
        BotBox box;
        Vec3 centre = volume.position();
        if (colliderBounds(volume, box, true)) centre = box.centre();
        volumeGoal_ = centre;
        if (!nav_.snap(centre, volumeGoal_, 3.f)) return fail("no way onto " + volume.path());
        volumeGoalOf_ = Ref<SceneObject>(&volume);
    }
    switch (go(volumeGoal_, 0.3f)) {
        case Go::Failed:
            return fail("cannot reach " + volume.path());
        case Go::There:
            if (phase_ == 0) {
                // The negative value keeps callers that test for phase_ <= 0 on this walking
                // branch, while marking that the two-second wait has begun.
                phase_ = -1;  // waiting in the middle for the volume to answer
                phaseSince_ = now();
            } else if (now() - phaseSince_ > 2) {
                return fail("nothing happened at " + volume.path());
            }
            break;
        case Go::Walking:
            break;
    }
    return State::Busy;
}

// ---- Steps ----

BotActor::State BotActor::stepBuy(const PlanStep& s) {
    PlayerController* pc = body_.player();
    PlayerWeaponSet* weapons = pc ? pc->weaponSet() : nullptr;
    // Owning the tool is the one proof of success, and it is checked first on every tick. A tap
    // therefore needs no result of its own, and a tool bought earlier ends the step at once.
    if (weapons && weapons->owns(StoreInventory::toolSlot(s.tool))) return State::Done;
    auto* zone = s.at->getComponent<WeaponStoreEnterExit>();
    StoreInventory* inv = StoreInventory::store.get();
    if (!zone || !inv) return fail(describeStep(s) + ": no heist shop there");
    const bool open = botscreen::showing(zone->activePanel.get()) &&
                      botscreen::showing(zone->activeButtons.get());
    if (phase_ <= 0) {
        if (!open) return enterVolume(*s.at, false);
        BotBody::stop(controls_);
        phase_ = 1;
        phaseSince_ = now();
    }
    if (botscreen::showing(inv->buyPopupPanel.get())) {
        // The tool number is not checked against the shop until phase 1, so it is clamped here to
        // keep the price lookup inside the table.
        const int price =
            StoreInventory::toolPrices[static_cast<std::size_t>(std::clamp(s.tool, 0, 3))];
        return fail("cannot afford tool " + std::to_string(s.tool) + " (" + std::to_string(price) +
                    " coins)");
    }
    if (phase_ == 1) {
        if (s.tool < 0 || static_cast<std::size_t>(s.tool) >= inv->toolButtons.size())
            return fail(describeStep(s) + ": the shop has no such tool");
        auto at =
            botscreen::tapPoint(engine_, inv->toolButtons[static_cast<std::size_t>(s.tool)].get());
        // The button may not be ready as soon as the panel shows, so it gets two seconds before
        // the step fails with the reason.
        if (!at) {
            if (now() - phaseSince_ > 2)
                return fail(describeStep(s) + ": its buy button cannot be pressed (" +
                            botscreen::whyNoTap(
                                engine_, inv->toolButtons[static_cast<std::size_t>(s.tool)].get()) +
                            ")");
            return State::Busy;
        }
        controls_.tap(*at);
        phase_ = 2;
        phaseSince_ = now();
    } else if (now() - phaseSince_ > 0.5) {
        // Half a second without the tool sends the step back to tap again. Three such returns are
        // allowed, so the fourth tap without effect fails.
        if (++attempts_ > 3) return fail(describeStep(s) + ": the purchase did not go through");
        phase_ = 1;
    }
    return State::Busy;
}

BotActor::State BotActor::stepGate(const PlanStep& s) {
    auto* gate = s.at->getComponent<ToolGate>();
    if (!gate) return fail(describeStep(s) + ": no tool gate there");
    SceneObject* target = gate->door.get();
    PlayerController* pc = body_.player();
    // The gate has worked once its door carries the tag that the player's use action looks for.
    // The tool guide counts as a refusal only while that has not happened.
    const bool opened = target && pc && target->compareTag(pc->usableTag);
    if (!opened && botscreen::showing(gate->activeToolGuide.get()))
        return fail(describeStep(s) + ": the gate asks for a tool the player does not have");
    return enterVolume(*s.at, opened);
}

std::string BotActor::useHitName() const {
    PlayerController* pc = body_.player();
    PhysicsWorld* world = engine_.service<PhysicsWorld>();
    SceneObject* cam = body_.camera();
    if (!pc || !world || !cam) return "nothing (no camera)";
    RaycastHit hit;
    if (!world->raycast(cam->position(), cam->forward(), pc->useDistance, &hit, kPlayerQueryLayers,
                        QueryTriggers::Ignore))
        return "nothing";
    return hit.object ? hit.object->path() + " at " + std::to_string(hit.distance) : "?";
}

// Predicts whether pressing use now would act on the target, so that stepUse presses when it will
// work instead of trying blindly.
bool BotActor::useReaches(SceneObject& target) const {
    PlayerController* pc = body_.player();
    PhysicsWorld* world = engine_.service<PhysicsWorld>();
    SceneObject* cam = body_.camera();
    if (!pc || !world || !cam) return false;
    // The use action's own ray (PlayerController::UseAction).
    const Vec3 dir = cam->forward();
    Vec3 origin = cam->position();
    const PlayerWalker* w = body_.walker();
    const Vec3 eye = pc->object().position() + pc->object().up() * (w ? w->camHeight : 0.75f);
    // The camera may sit behind the player. The ray then starts level with the eye: with the
    // camera 3 m back along the view, the origin moves 3 m forward and the full use distance is
    // left.
    const float ahead = glm::dot(eye - origin, dir);
    if (ahead > 0) origin += dir * ahead;
    RaycastHit hit;
    if (!world->raycast(origin, dir, pc->useDistance, &hit, kPlayerQueryLayers,
                        QueryTriggers::Ignore))
        return false;
    // The hit may be on a child of the target, so the nearest tagged parent is compared. Something
    // else in the way gives another object or null, and so false.
    return taggedUp(hit.object, pc->usableTag) == &target;
}

// Chooses where to stand to use the target: spots on rings round it are filtered by reach and a
// clear line, ranked roughly by distance, and the best few compared by real route cost. Empty
// means that no spot passed the filters.
std::optional<Vec3> BotActor::useSpot(SceneObject& target, const Vec3& aim) {
    PlayerController* pc = body_.player();
    PhysicsWorld* world = engine_.service<PhysicsWorld>();
    if (!pc || !world) return std::nullopt;
    // Keeps 25 cm in hand, because the bot stops near the spot and not exactly on it.
    const float reach = pc->useDistance - 0.25f;
    const float eyeHeight = body_.standingEyeHeight();
    const Vec3 feet = body_.feet();
    struct Candidate {
        Vec3 at;
        float score;
    };
    std::vector<Candidate> found;
    for (float r : {0.6f, 0.9f, 1.2f, 1.5f, 1.8f}) {
        for (int k = 0; k < 16; ++k) {
            const float a = static_cast<float>(k) * 3.14159265f / 8;
            // Sixteen directions on each of five rings, at the floor height that would put the eye
            // level with the aim point.
            const Vec3 want(aim.x + r * std::cos(a), aim.y - eyeHeight, aim.z + r * std::sin(a));
            Vec3 on;
            if (!nav_.snap(want, on, 0.6f)) continue;
            // Snapping may slide a point sideways, perhaps to the far side of an obstacle. Beyond
            // 30 cm it is no longer the spot that was asked for.
            if (glm::length(flatXZ(on) - flatXZ(want)) > 0.3f) continue;
            const Vec3 eye = on + Vec3(0, eyeHeight, 0);
            const float d = glm::distance(eye, aim);
            if (d > reach) continue;
            bool bad = false;
            // Spots where the use already failed during this step are passed over, along with
            // their near neighbours.
            for (const Vec3& b : badSpots_) bad = bad || glm::distance(b, on) < 0.3f;
            if (bad) continue;
            RaycastHit hit;
            // The ray runs 30 cm past the aim point and must meet the target or one of its
            // children. Meeting nothing at all rejects the spot as well.
            if (!world->raycast(eye, aim - eye, d + 0.3f, &hit, kPlayerQueryLayers,
                                QueryTriggers::Ignore))
                continue;
            SceneObject* o = hit.object;
            while (o && o != &target) o = o->parent();
            if (!o) continue;
            float score = glm::distance(on, feet);
            if (const BotZone* z = map_.zoneAt(on)) score += z->weight;
            found.push_back({on, score});
        }
    }
    if (found.empty()) return std::nullopt;
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score < b.score; });
    std::optional<Vec3> best;
    float bestCost = BotCostField::kBlocked;
    // Planning a route costs far more than the distance score, so just the six best-scored spots
    // get one. Incomplete routes are dropped here.
    for (std::size_t i = 0; i < found.size() && i < 6; ++i) {
        BotRoute r = nav_.route(feet, found[i].at, &map_);
        if (!r.complete) continue;
        float c = r.cost;
        if (const BotZone* z = map_.zoneAt(found[i].at)) c += z->weight;
        if (c < bestCost) {
            bestCost = c;
            best = found[i].at;
        }
    }
    // With no complete route, the best-scored spot is still returned, since go() can walk the last
    // stretch off the mesh.
    return best ? best : std::optional<Vec3>(found.front().at);
}

// Phase 0 picks a spot, 1 walks there, 2 aims and presses, 3 checks that the use took effect, and
// 4 waits for a door. Failures in phase 2 go back to 0 for another spot, and those in phase 3 go
// back to 2 to aim again.
BotActor::State BotActor::stepUse(const PlanStep& s) {
    SceneObject* target = s.at.get();
    PlayerController* pc = body_.player();
    if (!pc) return State::Busy;
    switch (phase_) {
        case 0: {
            BotBox box;
            if (!colliderBounds(*target, box)) return fail(describeStep(s) + ": nothing to aim at");
            aim_ = box.centre();
            auto spot = useSpot(*target, aim_);
            if (!spot) return fail(describeStep(s) + ": no spot within reach of it");
            spot_ = *spot;
            phase_ = 1;
            phaseSince_ = now();
            [[fallthrough]];
        }
        case 1: {
            const Go g = go(spot_, 0.2f);
            if (g == Go::Failed) return fail(describeStep(s) + ": cannot get within reach");
            // The last steps with the eyes on the target, and the use as soon as it reaches.
            if (g == Go::Walking) {
                // In the last 2.5 m the bot already looks at the target and uses it as soon as the
                // ray meets it, skipping phase 2. Crouched, it waits for phase 2 to stand up
                // first.
                if (glm::length(flatXZ(spot_ - body_.feet())) < 2.5f && !body_.crouched() &&
                    target->compareTag(pc->usableTag)) {
                    body_.lookAt(controls_, aim_);
                    if (useReaches(*target)) {
                        controls_.press(kUse);
                        phase_ = 3;
                        phaseSince_ = now();
                    }
                }
                return State::Busy;
            }
        }
            // Reached only when go() answered There, as the other two answers have returned above.
            phase_ = 2;
            phaseSince_ = now();
            [[fallthrough]];
        case 2: {
            controls_.axis(BotBody::kMoveX, 0);
            controls_.axis(BotBody::kMoveY, 0);
            controls_.hold("Run", false);
            if (body_.crouched()) controls_.press(kCrouch);  // the use reaches from the eye
            if (!target->compareTag(pc->usableTag) && !taggedUp(target, pc->usableTag))
                return fail(describeStep(s) + ": it is not open to the use action");
            const float left = body_.lookAt(controls_, aim_);
            // Both conditions are needed: the ray can meet a large target while the view is still
            // turning, and a settled view can be blocked by something in front.
            if (left < 2.f && useReaches(*target)) {
                controls_.press(kUse);
                phase_ = 3;
                phaseSince_ = now();
            } else if (now() - phaseSince_ > 2.5) {
                if (verbose) {
                    const Vec3 f = body_.feet();
                    Log::info("bot: no reach from (" + std::to_string(f.x) + ", " +
                              std::to_string(f.y) + ", " + std::to_string(f.z) + ") to (" +
                              std::to_string(aim_.x) + ", " + std::to_string(aim_.y) + ", " +
                              std::to_string(aim_.z) + "), " + std::to_string(left) +
                              " degrees off; the ray meets " + useHitName());
                    UiDrawList layout;
                    layout.build(engine_);
                    for (const UiItem& it : layout.items())
                        if (auto* b = dynamic_cast<const UiButton*>(it.element))
                            if (b->interactable && b->navigable)
                                Log::info("bot:   button on screen: " + b->object().path());
                }
                // Remembered until the next step begins, so that phase 0 picks another spot. The
                // fifth failed attempt ends the step; attempts_ is shared with the retries in
                // phase 3.
                badSpots_.push_back(spot_);
                if (++attempts_ > 4)
                    return fail(describeStep(s) + ": the use action does not reach it");
                phase_ = 0;
                haveGoal_ = false;
            }
            return State::Busy;
        }
        case 3: {
            // phaseSince_ holds the moment of the press, so an earlier use of the same object does
            // not count. The millisecond of slack absorbs rounding when both happen in one frame.
            const bool used = pc->lastUsed.get() == target && pc->lastUseTime >= phaseSince_ - 1e-3;
            const auto* item = target->getComponent<LootItem>();
            if (used || (item && item->taken)) {
                if (target->getComponent<UseDoor>()) {
                    phase_ = 4;
                    phaseSince_ = now();
                    return State::Busy;
                }
                return State::Done;
            }
            // The press gets 0.3 s to take effect before the bot aims again.
            if (now() - phaseSince_ > 0.3) {
                if (++attempts_ > 6) return fail(describeStep(s) + ": pressing use did nothing");
                phase_ = 2;
                phaseSince_ = now();
            }
            return State::Busy;
        }
        default: {
            // A door swinging open: wait until it stands still.
            const auto* anim = target->getComponentInChildren<AnimationPlayer>();
            // Limited to three seconds, so a looping animation cannot hold the step up.
            if ((anim && anim->isPlaying()) && now() - phaseSince_ < 3) return State::Busy;
            return State::Done;
        }
    }
}

// Phase 1 finds something to sell and taps it, 2 pauses, and 3 closes the panel. Selling restarts
// from the first kind after each tap and ends when no count above 0 has a button that can be
// tapped.
BotActor::State BotActor::stepSell(const PlanStep& s) {
    auto* zone = s.at->getComponent<PawnShopEnterExit>();
    StoreInventory* inv = StoreInventory::store.get();
    if (!zone || !inv) return fail(describeStep(s) + ": no pawn shop there");
    SceneObject* panel = zone->activePanel.get();
    const bool open = botscreen::showing(panel) && botscreen::showing(zone->activeButtons.get());
    switch (phase_) {
        case -1:
        case 0:
            if (!open) return enterVolume(*s.at, false);
            BotBody::stop(controls_);
            controls_.hold("Run", false);
            phase_ = 1;
            [[fallthrough]];
        case 1: {
            // The count on screen beside each kind's sell button.
            for (std::size_t i = 0; i < inv->itemButtons.size(); ++i) {
                const TextLabel* count =
                    i < inv->items_Text.size() ? inv->items_Text[i].get() : nullptr;
                // A kind with no label, or a count of 0, is passed over. A kind showing 3 is
                // tapped again on later rounds until its label reads 0.
                if (!count || parseCount(count->text) <= 0) continue;
                auto at = botscreen::tapPoint(engine_, inv->itemButtons[i].get());
                if (!at) continue;
                controls_.tap(*at);
                phase_ = 2;
                phaseSince_ = now();
                return State::Busy;
            }
            phase_ = 3;
            phaseSince_ = now();
            return State::Busy;
        }
        case 2:
            // A short pause, so that the sale can reach the label before the counts are read
            // again.
            if (now() - phaseSince_ >= 0.05) phase_ = 1;
            return State::Busy;
        default:
            // The step is done when the panel has gone, not when the last item is sold; otherwise
            // the next step would begin behind an open shop.
            if (!botscreen::showing(panel)) return State::Done;
            if (now() - phaseSince_ > 0.2) {
                // The panel's close button, else the cancel key the panel answers to.
                SceneObject* close = panel->find("Close");
                auto at = close ? botscreen::tapPoint(engine_, close->getComponent<UiButton>())
                                : std::nullopt;
                if (at)
                    controls_.tap(*at);
                else
                    controls_.press("Cancel");
                // Tries are more than 0.2 s apart, which gives the panel time to close. Five are
                // allowed, and the sixth fails the step.
                phaseSince_ = now();
                if (++attempts_ > 5) return fail("the pawn shop does not close");
            }
            return State::Busy;
    }
}

BotActor::State BotActor::stepDrive(const PlanStep& s) {
    auto* cee = s.at->getComponent<CarEnterExit>();
    if (!cee) cee = s.at->getComponentInChildren<CarEnterExit>();
    if (!cee) return fail(describeStep(s) + ": no car to get into there");
    SceneObject* car = cee->car.get();
    // The car carrying the player's tag is the sign that the player is driving it.
    if (car && car->compareTag("Player")) return State::Done;
    UiButton* getIn = cee->carEnter.get();
    if (getIn && botscreen::showing(&getIn->object())) {
        BotBody::stop(controls_);
        // Taps at most four times a second, so a press can take effect before the next one.
        if (now() - phaseSince_ > 0.25) {
            if (auto at = botscreen::tapPoint(engine_, getIn)) controls_.tap(*at);
            phaseSince_ = now();
        }
        return State::Busy;
    }
    // The volume to stand in is that of the enter/exit component, which may be a child of the
    // step's object.
    return enterVolume(cee->object(), false);
}

BotActor::State BotActor::stepDeliver(const PlanStep& s) {
    // Made on the first delivery and kept for later ones.
    if (!car_) car_ = std::make_unique<BotCar>(engine_, nav_);
    switch (car_->tick(controls_, *s.at)) {
        case BotCar::Status::Driving:
            return State::Busy;
        case BotCar::Status::Arrived:
            return State::Done;
        case BotCar::Status::Failed:
            break;
    }
    return fail(describeStep(s) + ": " + car_->failure());
}

// Handles both Reach and Leave. Reach ends once the body's position is inside. Leave goes in first
// if it has to, then picks an exit and walks until the whole body is clear.
BotActor::State BotActor::stepReach(const PlanStep& s, bool leave) {
    BotBox box;
    const bool volume = colliderBounds(*s.at, box, true);
    const Vec3 pos = body_.position();
    // Without a collider the place is a circle on the ground: within 0.6 m counts as inside, and
    // beyond 1 m as out, so the two cannot flicker at one edge.
    const bool inside =
        volume ? box.contains(pos, 0.f) : glm::length(flatXZ(pos - s.at->position())) < 0.6f;
    if (phase_ <= 0) {
        if (inside) {
            if (!leave) return State::Done;
            phase_ = 1;
            // Forgets the goal in the middle, so that go() plans the way out with fresh counts.
            haveGoal_ = false;
        } else {
            Vec3 goal = volume ? box.centre() : s.at->position();
            if (!nav_.snap(goal, goal, 3.f)) return fail("no way onto " + s.at->path());
            if (go(goal, 0.3f) == Go::Failed) return fail("cannot reach " + s.at->path());
            return State::Busy;
        }
    }
    // Out means the whole body is out (the volume notices the capsule, not its centre).
    const float body = map_.bodyRadius + 0.15f;
    const bool clear =
        volume ? !box.contains(pos, body) : glm::length(flatXZ(pos - s.at->position())) > 1.f;
    if (clear) return State::Done;
    if (phase_ == 1) {
        // Out the way the bot came in, or, when it started inside, out of the nearest side.
        phase_ = 2;
        exit_ = entry_;
        // The entry point is tested 1 m above the feet, about the middle of the body. If it lies
        // inside the box or within the margin, it is no way out and another spot is sought.
        if (!volume || box.contains(entry_ + Vec3(0, 1, 0), body + 0.4f)) {
            // Rings of spots ever further out; the cheapest way to one of the nearest ring.
            const Vec3 c = volume ? box.centre() : s.at->position();
            const Vec3 half = volume ? (box.max - box.min) * 0.5f : Vec3(0.6f);
            // Half the diagonal puts the rings beyond the corners: a box of 6 by 8 m gives 5, so
            // the spots lie 6, 7, 9 and 13 m from its centre.
            const float base = std::sqrt(half.x * half.x + half.z * half.z);
            float best = BotCostField::kBlocked;
            for (float ring : {1.f, 2.f, 4.f, 8.f}) {
                for (int k = 0; k < 12; ++k) {
                    const float a = static_cast<float>(k) * 3.14159265f / 6;
                    const Vec3 out(c.x + (base + ring) * std::cos(a), c.y - half.y,
                                   c.z + (base + ring) * std::sin(a));
                    Vec3 on;
                    if (!nav_.snap(out, on, 1.f) ||
                        (volume && box.contains(on + Vec3(0, 1, 0), body + 0.4f)))
                        continue;
                    BotRoute r = nav_.route(body_.feet(), on, &map_);
                    if (r.complete && r.cost < best) {
                        best = r.cost;
                        exit_ = on;
                    }
                }
                // best turns finite once a ring offers a complete route, and wider rings are then
                // not tried. If none does, exit_ remains the entry point.
                if (std::isfinite(best)) break;
            }
        }
        phaseSince_ = now();
    }
    if (verbose && phase_ == 2 && now() - phaseSince_ < 0.02)
        Log::info("bot: out of " + s.at->path() + " toward (" + std::to_string(exit_.x) + ", " +
                  std::to_string(exit_.y) + ", " + std::to_string(exit_.z) + ")");
    // Reaching exit_ does not end the step by itself; the check for `clear` above does, on this or
    // a later tick.
    if (go(exit_, 0.3f) == Go::Failed) return fail("cannot get out of " + s.at->path());
    return State::Busy;
}

}  // namespace heist
