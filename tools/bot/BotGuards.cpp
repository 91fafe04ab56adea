/*
 * Keeps a snapshot of the AI characters outside faction 1 and answers questions about places from
 * it. survey() collects the components once, refresh() turns the running ones into Guard entries,
 * and the queries walk through those entries. survey() has to come first and refresh() before each
 * round of questions, or the answers describe an earlier moment. seenBy() tests sight, while
 * noticedBy() goes by distance alone.
 */
#include "tools/bot/BotGuards.h"

#include <algorithm>
#include <cmath>

#include "npc/AI.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/playerkit/KitLayers.h"

namespace heist {

namespace {

/// The sight ray's layers without the characters' and the player's own: the question is
/// whether the scenery hides a place, whoever stands there now.
constexpr std::uint32_t kSceneryMask =
    AI::kSearchMask & ~layerBit(kCharacterLayer) & ~layerBit(kPlayerLayer);
/// The guards' blind spot: the sight ray's direction against their forward below this.
constexpr float kBehind = -0.45f;

/// Where a guard aims at the player: the capsule's centre plus a quarter of its height.
Vec3 aimAt(const Vec3& feet, bool crouched) {
    // With the feet at height 0 the aim point lies at 1.5 standing and 0.75 crouched, so lower
    // cover can hide a crouching body.
    const float h = crouched ? 1.f : 2.f;
    return feet + Vec3(0, 0.75f * h, 0);
}

}  // namespace

void BotGuards::survey(Engine& engine, SceneObject* player) {
    engine_ = &engine;
    player_ = Ref<SceneObject>(player);
    all_.clear();
    for (SceneObject* root : engine.sceneRoots())
        for (AI* ai : root->getComponentsInChildren<AI>(true))
            if (ai->factionNum != 1) all_.emplace_back(ai);
    refresh();
}

void BotGuards::refresh() {
    guards_.clear();
    SceneObject* player = player_.get();
    for (const Ref<AI>& r : all_) {
        AI* ai = r.get();
        if (!ai || !ai->running()) continue;
        Guard g;
        g.ai = r;
        g.eye = ai->eyePoint();
        g.forward = ai->object().forward();
        g.range = ai->attackRangeAmt > 0 ? ai->attackRangeAmt : ai->attackRange;
        g.sneakMod = ai->sneakRangeMod;
        SceneObject* t = ai->target.get();
        // A target below the player's object in the hierarchy counts as the player too.
        g.marked = ai->huntPlayer || (t && player && (t == player || t->isDescendantOf(*player)));
        g.engaged = ai->engaging();
        guards_.push_back(g);
    }
}

bool BotGuards::sees(const Guard& g, const Vec3& feet, bool crouched) const {
    const Vec3 aim = aimAt(feet, crouched);
    const Vec3 d = aim - g.eye;
    const float dist = glm::length(d);
    // Out of range is unseen. An aim point at the eye itself is decided here as well, before the
    // division by dist.
    if (dist > g.range || dist < 1e-4f) return dist <= g.range;
    // A cosine of -0.45 is about 117 degrees away from straight ahead. An engaged guard has no
    // blind spot.
    if (!g.engaged && glm::dot(d / dist, g.forward) < kBehind) return false;
    PhysicsWorld* world = engine_ ? engine_->service<PhysicsWorld>() : nullptr;
    if (!world) return true;
    return !world->raycast(g.eye, d / dist, dist, nullptr, kSceneryMask, QueryTriggers::Ignore);
}

int BotGuards::seenBy(const Vec3& feet, bool crouched) const {
    int n = 0;
    for (const Guard& g : guards_) {
        // A guard without the player as its target is not looking for him yet: it first has to
        // notice him within its detection range.
        if (!g.marked && !g.engaged &&
            glm::distance(g.eye, feet) > g.range * (crouched ? g.sneakMod : 1.f))
            continue;
        if (sees(g, feet, crouched)) ++n;
    }
    return n;
}

// No ray is cast, so walls make no difference. With a range of 30 and a sneakMod of 0.4, a
// crouching body is noticed within 12 units.
int BotGuards::noticedBy(const Vec3& feet, bool crouched) const {
    int n = 0;
    for (const Guard& g : guards_) {
        if (g.marked) continue;
        const Vec3 at = g.ai ? g.ai->object().position() : g.eye;
        if (glm::distance(at, feet + Vec3(0, 1, 0)) < g.range * (crouched ? g.sneakMod : 1.f)) ++n;
    }
    return n;
}

// Height is ignored, so a guard one floor up counts as near. Without guards the result is 1e9.
float BotGuards::nearest(const Vec3& p) const {
    float best = 1e9f;
    for (const Guard& g : guards_)
        best = std::min(best, glm::length(Vec2(g.eye.x - p.x, g.eye.z - p.z)));
    return best;
}

bool BotGuards::anyEngaged() const {
    return std::any_of(guards_.begin(), guards_.end(), [](const Guard& g) { return g.engaged; });
}

bool BotGuards::ofPlayer(const PerceptionRecord& r) const {
    const SceneObject* p = player_.get();
    return r.peeking || r.heard || (p && r.target == p->name());
}

bool BotGuards::anyMarked() const {
    return std::any_of(guards_.begin(), guards_.end(), [](const Guard& g) { return g.marked; });
}

// A guard's perception is new when its time differs from the one in records_, or when it has no
// record yet. The time is stored even if the perception was not of the player, so each is judged
// once, and a second call straight after returns 0.
int BotGuards::newEngagements() {
    int n = 0;
    for (const Guard& g : guards_) {
        const AI* ai = g.ai.get();
        if (!ai || !ai->lastPerception.valid || ai->lastPerception.target.empty()) continue;
        auto it = std::find_if(records_.begin(), records_.end(),
                               [ai](const auto& r) { return r.first.get() == ai; });
        const float t = ai->lastPerception.time;
        if (it == records_.end()) {
            records_.emplace_back(g.ai, t);
            if (ofPlayer(ai->lastPerception)) ++n;
        } else if (it->second != t) {
            it->second = t;
            if (ofPlayer(ai->lastPerception)) ++n;
        }
    }
    return n;
}

}  // namespace heist
