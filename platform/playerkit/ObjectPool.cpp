/*
 * Keeps a bounded set of bullet-hole objects and places them on hit surfaces. placeDecal takes a
 * waiting decal, else makes a new one, else reuses one from the set, then hangs it under the hit
 * object and restarts its fade. giveBack reverses this. A decal counts as waiting when it is both
 * inactive and parented to the pool object, so placeDecal and giveBack must agree on that pair.
 */
#include "platform/playerkit/ObjectPool.h"

#include <algorithm>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/playerkit/FadingDecal.h"
#include "platform/render/MeshRenderer.h"

namespace heist {

namespace {
constexpr float kDecalSize = 0.08f;
}

SceneObject* ObjectPool::makeDecal() {
    SceneObject* d = engine().createObject("BulletHole", &object());
    d->setActive(false);
    d->setTag("NoHitMark");
    d->setLocalScale(Vec3(kDecalSize, kDecalSize, 0.004f));
    auto* mr = d->addComponent<MeshRenderer>();
    mr->shape = PrimitiveShape::Box;
    mr->color = Color{0.05f, 0.05f, 0.05f, 0.9f};
    auto* f = d->addComponent<FadingDecal>();
    f->pool = Ref<ObjectPool>(this);
    return d;
}

FadingDecal* ObjectPool::placeDecal(const Vec3& point, const Vec3& normal, SceneObject* under) {
    SceneObject* d = nullptr;
    for (const auto& r : decals_)
        if (SceneObject* o = r.get(); o && !o->activeSelf() && o->parent() == &object()) {
            d = o;
            break;
        }
    // The floor of 1 lets a maxDecals of 0 or less still yield one decal.
    if (!d && static_cast<int>(decals_.size()) < std::max(1, maxDecals)) {
        d = makeDecal();
        decals_.emplace_back(d);
    }
    if (!d) {
        // Full: the oldest placement goes first.
        for (std::size_t k = 0; k < decals_.size() && !d; ++k) {
            // Passes over references that no longer resolve; one full round without a live object
            // ends in null.
            next_ = (next_ + 1) % decals_.size();
            d = decals_[next_].get();
        }
        if (!d) return nullptr;
    }
    d->setParent(under, true);
    // A near-zero normal cannot be normalized, so the decal then faces +Z.
    Vec3 n = glm::length(normal) > 1e-5f ? glm::normalize(normal) : Vec3(0, 0, 1);
    d->setPosition(point + n * 0.003f);
    d->setRotation(Quat(Vec3(0, 0, 1), n));
    // Same size on a scaled parent (a long wall is a stretched box).
    Vec3 parentScale{1, 1, 1};
    // Under a wall scaled (10, 3, 1) the local size becomes about (0.008, 0.027, 0.004), which the
    // wall's scale turns back into 0.08 by 0.08 by 0.004.
    for (const SceneObject* p = under; p; p = p->parent()) parentScale *= p->localScale();
    // The lower bound prevents a division by zero under a parent flattened to scale 0, and abs
    // keeps a mirrored parent from giving negative sizes.
    d->setLocalScale(Vec3(kDecalSize, kDecalSize, 0.004f) /
                     glm::max(glm::abs(parentScale), Vec3(1e-4f)));
    d->setActive(true);
    FadingDecal* f = d->getComponent<FadingDecal>();
    if (f) f->restart();
    return f;
}

void ObjectPool::giveBack(SceneObject& o) {
    o.setActive(false);
    o.setParent(&object(), false);
}

int ObjectPool::inUse() const {
    int n = 0;
    for (const auto& r : decals_)
        if (const SceneObject* o = r.get(); o && o->activeSelf()) ++n;
    return n;
}

ObjectPool& ObjectPool::of(Engine& engine) {
    if (ObjectPool* p = engine.findComponent<ObjectPool>()) return *p;
    SceneObject* o = engine.createObject("Kit Object Pool");
    return *o->addComponent<ObjectPool>();
}

void ObjectPool::reflect(TypeBuilder<ObjectPool>& t) {
    t.field("maxDecals", &ObjectPool::maxDecals);
}

}  // namespace heist
