#pragma once
// PlayerController: the player's life and his use action, and the way to his body and
// weapons. Sits on the player's object with the PlayerWalker, PlayerInput and PlayerAim; the
// weapon object (carrying the PlayerWeaponSet) hangs under the camera rig.
//
// Use action: on a press of the use control (or Use() from code) a ray is cast from the main
// camera along its view (in third person starting level with the player's eye) for
// `useDistance`; the nearest thing it hits decides. When that thing, or the nearest of its
// parents, carries the tag `usableTag`, it receives, in this order, the messages
// "PickUpItem" (with the player's object), "ActivateObject", and, when it is a character,
// that character's CommandNPC(). Anything else in front - a wall - ends the use: a usable
// object behind it is not reached.
#include <string>

#include "platform/core/EventHook.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class PlayerWalker;
class PlayerWeaponSet;
class PlayerInput;
struct DamageHit;

class PlayerController : public ScriptComponent {
public:
    float hitPoints = 100;
    float maximumHitPoints = 100;
    /// Raised once when the hit points reach 0 (the scene wires it to the mission's failure).
    EventHook onDeath;
    /// Raised on every hit that does not kill.
    EventHook onHurt;
    /// The weapon object (it carries the PlayerWeaponSet and the weapon slots).
    Ref<SceneObject> weaponObj;
    /// Reach of the use action, world units from the player's eye.
    float useDistance = 2.5f;
    /// Tag of the objects the use action acts on.
    std::string usableTag = "Usable";

    // ---- State ----
    bool dead = false;
    /// Aiming down the sights (the aim control held).
    bool aiming = false;
    /// The player object had no container at start: its usual place is the scene root.
    bool containerRemoved = true;
    /// The object the last use reached, and when (game seconds).
    Ref<SceneObject> lastUsed;
    float lastUseTime = -16;
    Ref<SceneObject> lastAttacker;

    PlayerWalker* playerWalker() const;
    PlayerWeaponSet* weaponSet() const;
    PlayerInput* input() const;

    /// Takes a hit (the player's DamageReceiver hands hits here).
    void ApplyDamage(const DamageHit& hit);
    void TakeDamage(float amount);
    /// Adds hit points, up to the maximum.
    void HealPlayer(float amount);
    /// The use action now. Returns the object it acted on, or null.
    SceneObject* UseAction();
    /// The use action as an operation (hooks, scripts).
    void Use() { (void)UseAction(); }

    void onCreate() override;
    void onUpdate() override;
    static void reflect(TypeBuilder<PlayerController>& t);

private:
    void die();
};

}  // namespace heist
