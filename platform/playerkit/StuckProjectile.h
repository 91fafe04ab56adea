#pragma once
// StuckProjectile: a projectile (an arrow, a dart) that sticks in what it hit: its object is
// parented under the hit object, with its rigid body kinematic and its box collider a trigger.
// Release() lets it drop: it leaves its parent, its body turns dynamic, its collider solid,
// it takes the tag "Usable" (it can be picked up again) and `falling` is set.
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class BoxCollider;
class RigidBody;

class StuckProjectile : public ScriptComponent {
public:
    Ref<RigidBody> body;        ///< on this object when unset
    Ref<BoxCollider> collider;  ///< on this object when unset
    bool falling = false;

    /// Sticks the projectile under `target` at its current world pose.
    void stickTo(SceneObject& target);
    /// Drops it (see above).
    void Release();

    void onFirstFrame() override;
    static void reflect(TypeBuilder<StuckProjectile>& t);

private:
    void resolve();
};

}  // namespace heist
