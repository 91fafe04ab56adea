#pragma once
// NpcAttackUnit: the weapon of a character. Fire() takes one hit-scan shot from the muzzle
// (the character's eye point when unset) toward the character's current target (its aim
// point: the target's position + its up × the character's targetEyeHeight), deviated by up
// to `aimSpread` degrees. The nearest thing the shot meets within `range` - anything but the
// shooter itself - takes `damage` through its DamageReceiver (on the hit object or a parent).
// Shots closer together than `fireRate` seconds are refused. Each shot shows the muzzle
// flash for `flashTime` seconds and plays the shot sound at the muzzle.
//
// Times are game seconds; distances world units; angles degrees.
#include <cstdint>
#include <vector>

#include "platform/audio/SoundClip.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"
#include "platform/physics/PhysicsTypes.h"

namespace heist {

class KitCharacter;

class NpcAttackUnit : public ScriptComponent {
public:
    float damage = 10;
    /// Factor on `damage`, set by the character that fires (the player's difficulty).
    float damageScale = 1;
    /// Fewest seconds between two shots.
    float fireRate = 0.5f;
    /// Largest deviation of a shot from the aim, degrees (0 never misses a still target).
    float aimSpread = 2.5f;
    float range = 100;
    /// Layers the shot hits.
    std::uint32_t hitMask = kDefaultQueryLayers;
    /// Where shots leave from; the character's eye point when unset.
    Ref<SceneObject> muzzle;
    /// Shown for `flashTime` seconds at each shot.
    Ref<SceneObject> muzzleFlash;
    float flashTime = 0.06f;
    ClipRef fireSound;
    float fireVolume = 0.9f;

    // ---- State ----
    float lastFireTime = -16;
    int shotsFired = 0;
    int shotsHit = 0;
    /// Where the last shot ended (its hit point, or the end of its range).
    Vec3 lastShotEnd{0, 0, 0};
    /// What the last shot hit, or unset.
    Ref<SceneObject> lastHitObject;

    /// One shot toward the character's target now; false when refused (no target, too soon).
    bool Fire();
    /// Fire() as an operation.
    void FireNow() { (void)Fire(); }
    void HideFlash();

    void onDrawDebug() override;
    static void reflect(TypeBuilder<NpcAttackUnit>& t);

private:
    KitCharacter* character() const;
    std::vector<RaycastHit> hits_;
};

}  // namespace heist
