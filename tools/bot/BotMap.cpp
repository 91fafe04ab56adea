/*
 * Turns level objects into boxes and prices route segments against them. survey() gathers doors,
 * sight volumes and cameras, addObstacle() adds places found blocked, and factor() combines them
 * with the guards' view into one multiplier. Boxes keep the position they had at the survey, but
 * whether a door is open is read live. BotBox::overlap() does the geometry for both blocking and
 * weighting.
 */
#include "tools/bot/BotMap.h"

#include <algorithm>
#include <cmath>

#include "interactions/CameraEye.h"
#include "interactions/CarEyeSight.h"
#include "interactions/Doors.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "tools/bot/BotGuards.h"

namespace heist {

namespace {

/// Clips the segment a->b (parameter 0..1) to the slab [lo, hi] along one axis.
bool clipAxis(float a, float b, float lo, float hi, float& t0, float& t1) {
    // Narrows t0..t1 to the part inside the slab, so calls for several axes can be chained. From 0
    // to 10 with a slab of 2 to 5, the range becomes 0.2 to 0.5. A segment parallel to the slab
    // leaves it unchanged and only has to lie within.
    const float d = b - a;
    if (std::abs(d) < 1e-7f) return a >= lo && a <= hi;
    float u0 = (lo - a) / d, u1 = (hi - a) / d;
    if (u0 > u1) std::swap(u0, u1);
    t0 = std::max(t0, u0);
    t1 = std::min(t1, u1);
    return t0 <= t1;
}

void addBounds(const SceneObject& o, BotBox& box, bool& any, bool triggers) {
    if (!o.activeInHierarchy() || o.destroyed()) return;
    for (Collider* c : o.getComponents<Collider>()) {
        if (!c->running() || c->isTrigger() != triggers) continue;
        Vec3 lo, hi;
        if (!c->bounds(lo, hi)) continue;
        // The first collider replaces the box instead of growing it, otherwise the default corners
        // would stretch it to the world origin.
        if (!any) {
            box.min = lo;
            box.max = hi;
            any = true;
        } else {
            box.min = glm::min(box.min, lo);
            box.max = glm::max(box.max, hi);
        }
    }
    for (const auto& ch : o.children()) addBounds(*ch, box, any, triggers);
}

}  // namespace

// The feet may be up to 2 units below the box, so a volume hanging at body height still counts.
bool BotBox::contains(const Vec3& p, float margin) const {
    return p.x >= min.x - margin && p.x <= max.x + margin && p.z >= min.z - margin &&
           p.z <= max.z + margin && p.y >= min.y - margin - 2.f && p.y <= max.y + margin;
}

// Walking x from 0 to 10 past a box from 2 to 5 with margin 0.5 gives 0.4, if z lies inside
// throughout. Both axes narrow the same range, so the result is the part where they agree.
float BotBox::overlap(const Vec3& a, const Vec3& b, float margin, float height) const {
    // The body stands from the feet up to `height`: it meets the box when those heights do.
    const float feet = std::min(a.y, b.y), head = std::max(a.y, b.y) + height;
    if (head < min.y || feet > max.y) return 0;
    float t0 = 0, t1 = 1;
    if (!clipAxis(a.x, b.x, min.x - margin, max.x + margin, t0, t1)) return 0;
    if (!clipAxis(a.z, b.z, min.z - margin, max.z + margin, t0, t1)) return 0;
    return std::max(0.f, t1 - t0);
}

bool colliderBounds(const SceneObject& object, BotBox& out, bool triggers) {
    bool any = false;
    addBounds(object, out, any, triggers);
    return any;
}

// Replaces doors and zones but keeps the obstacles. Pointers from zoneAt() do not outlive this
// call.
void BotMap::survey(Engine& engine) {
    doors_.clear();
    zones_.clear();
    for (SceneObject* root : engine.sceneRoots()) {
        for (UseDoor* d : root->getComponentsInChildren<UseDoor>(false)) {
            if (!d->running()) continue;
            DoorLeaf leaf;
            leaf.door = Ref<UseDoor>(d);
            BotBox b;
            if (colliderBounds(d->object(), b)) leaf.boxes.push_back(b);
            doors_.push_back(std::move(leaf));
        }
        for (CarEyeSight* s : root->getComponentsInChildren<CarEyeSight>(false)) {
            BotZone z;
            if (!s->running() || s->isCollision || !colliderBounds(s->object(), z.box, true))
                continue;
            z.weight = 40;
            z.why = "sight volume " + s->object().path();
            z.owner = Ref<SceneObject>(&s->object());
            zones_.push_back(std::move(z));
        }
        for (CameraEye* cam : root->getComponentsInChildren<CameraEye>(false)) {
            BotZone z;
            if (!cam->running() || !colliderBounds(cam->object(), z.box, true)) continue;
            z.weight = 200;
            z.why = "camera " + cam->object().path();
            z.owner = Ref<SceneObject>(&cam->object());
            zones_.push_back(std::move(z));
        }
    }
}

// The box reaches from 0.2 below the spot to 1.8 above it, and half of `size` to each side.
void BotMap::addObstacle(const Vec3& at, float size) {
    const Vec3 h(size / 2, 1.f, size / 2);
    obstacles_.push_back(BotBox{at - Vec3(h.x, 0.2f, h.z), at + Vec3(h.x, 1.8f, h.z)});
}

// Closed doors and obstacles end the search at once; everything else adds to a base of 1. A
// quarter of the segment in a camera's view costs 1 + 200 * 0.25 = 51.
float BotMap::factor(const Vec3& a, const Vec3& b) const {
    for (const DoorLeaf& d : doors_) {
        const UseDoor* u = d.door.get();
        if (!u || u->opened) continue;  // an open door stands aside
        for (const BotBox& box : d.boxes)
            if (box.overlap(a, b, bodyRadius, bodyHeight) > 0) return kBlocked;
    }
    for (const BotBox& box : obstacles_)
        if (box.overlap(a, b, bodyRadius, bodyHeight) > 0) return kBlocked;
    float k = 1;
    for (const BotZone& z : zones_) k += z.weight * z.box.overlap(a, b, bodyRadius, 0.1f);
    if (guards && !guards->guards().empty()) {
        // Guards are asked about the midpoint only. At the default weight, one that both sees and
        // notices the body there adds 30 + 15 = 45.
        const Vec3 mid = (a + b) * 0.5f;
        k += guardWeight * (static_cast<float>(guards->seenBy(mid, crouched)) +
                            0.5f * static_cast<float>(guards->noticedBy(mid, crouched)));
    }
    return k;
}

// Where zones overlap, the first one surveyed wins.
const BotZone* BotMap::zoneAt(const Vec3& p) const {
    for (const BotZone& z : zones_)
        if (z.box.contains(p)) return &z;
    return nullptr;
}

}  // namespace heist
