#pragma once
// FadingDecal: a bullet hole. It stays `lifetime` seconds of game time, fades out over the
// last `fadeTime`, and then goes back to the kit's object pool. Its object may sit under any
// scene object (the thing that was hit); `poolRoot` is the object to hand back to the pool.
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class ObjectPool;

class FadingDecal : public ScriptComponent {
public:
    float lifetime = 20;
    float fadeTime = 2;
    /// The decal's root object (handed back to the pool), this object when unset.
    Ref<SceneObject> poolRoot;
    Ref<ObjectPool> pool;

    // ---- State ----
    float placedTime = 0;

    /// Starts the decal's life over (the pool calls it when placing it).
    void restart();
    /// Hands the decal back to its pool now.
    void ReturnToPool();

    void onUpdate() override;
    static void reflect(TypeBuilder<FadingDecal>& t);
};

}  // namespace heist
