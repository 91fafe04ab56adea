#pragma once
// ObjectPool: the kit's pool of reusable effect objects (bullet holes), on an object of the
// scene (the pool object). Pooled objects wait inactive under the pool object; take() hands
// one out (the oldest one in use when the pool is full), giveBack() returns it. Objects the
// kit parents under scene objects (decals on a door) must be given back before their new
// parent is destroyed, or they go with it: whatever destroys a hit object frees them first.
#include <functional>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class Engine;
class FadingDecal;

class ObjectPool : public ScriptComponent {
public:
    /// Most decals alive at once.
    int maxDecals = 48;

    /// A decal placed at `point` facing along `normal`, parented under `under` (null: the
    /// scene root). Null when the pool cannot make one.
    FadingDecal* placeDecal(const Vec3& point, const Vec3& normal, SceneObject* under);
    /// Returns a pooled object: it goes back under the pool object, inactive.
    void giveBack(SceneObject& o);
    /// Pooled objects out in the scene.
    int inUse() const;

    /// The running pool of the scene, made on first use when there is none.
    static ObjectPool& of(Engine& engine);

    static void reflect(TypeBuilder<ObjectPool>& t);

private:
    SceneObject* makeDecal();
    std::vector<Ref<SceneObject>> decals_;  // every decal made, in or out
    std::size_t next_ = 0;                  // round-robin reuse once full
};

}  // namespace heist
