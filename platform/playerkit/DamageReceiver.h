#pragma once
// DamageReceiver: hit points of one body, who hurt it last, and its death. Every character
// carries one, and so does the player (there it hands the hit to the PlayerController, which
// holds the player's hit points). Shots of the player's weapons and of the characters' attack
// units land here.
//
// On a character (a KitCharacter on the same object) every hit also stamps `attackedTime`,
// and the first hit that takes the hit points below 0.65 of their initial value turns the
// character against the attacker, once per `damaged` latch: the player (unless the character
// ignores friendly fire) or a character of a hostile faction. A melee hit by the player on a
// character that has him in its blind spot counts `blindSpotMeleeFactor` times.
#include "platform/core/EventHook.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

/// One hit.
struct DamageHit {
    float amount = 0;                 ///< hit points taken, at least 0
    SceneObject* attacker = nullptr;  ///< who fired (the player's object, a character), or null
    Vec3 point{0, 0, 0};              ///< where it struck, world
    Vec3 direction{0, 0, 1};          ///< travel direction of the shot, unit
    bool melee = false;
};

class DamageReceiver : public ScriptComponent {
public:
    float hitPoints = 100;
    /// Full health; taken from `hitPoints` on the first frame when left at 0.
    float initialHitPoints = 0;
    float blindSpotMeleeFactor = 32;
    /// Game seconds from death until the body's object is switched off; negative keeps it.
    float removeBodyAfter = 8;

    // ---- State ----
    Ref<SceneObject> lastAttacker;
    float lastDamageTime = -16;
    bool dead = false;

    /// Raised once, at death.
    EventHook onDeath;
    /// Raised on every hit that does not kill.
    EventHook onHurt;

    /// Takes one hit. Does nothing once dead or for a hit of no amount.
    void ApplyDamage(const DamageHit& hit);
    /// A hit of `amount` with no attacker (hooks, scripts).
    void TakeDamage(float amount);
    /// Switches the body's object off (after `removeBodyAfter`, by a delayed call).
    void RemoveBody();

    void onFirstFrame() override;
    static void reflect(TypeBuilder<DamageReceiver>& t);

private:
    void turnAgainst(const DamageHit& hit);
    void die();
};

}  // namespace heist
