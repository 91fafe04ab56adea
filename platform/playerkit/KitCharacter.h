#pragma once
// KitCharacter: what the player kit reads and writes of a non-player character (a guard or a
// companion). The game's character component derives from it and registers these fields
// with `base<KitCharacter>()`; the kit's damage receiver, use action and scripted orders go
// through it.
//
// Times are game seconds (Time::gameTime); heights world units along the character's up.
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class KitCharacter : public ScriptComponent {
public:
    /// 1 friendly to the player, 2 hostile to the player and to faction 1, 3 hostile to all.
    int factionNum = 1;
    /// Always targets and chases the player.
    bool huntPlayer = false;
    /// Hits by the player do not turn the character against him.
    bool ignoreFriendlyFire = false;
    /// Latch: the damage receiver turned the character against an attacker (it does so only
    /// while the latch is clear); the character clears it when an engagement ends.
    bool damaged = false;
    /// The player has hurt the character.
    bool playerAttacked = false;
    /// The last perception check found the player in the character's blind spot.
    bool playerIsBehind = false;
    /// The character heard the player's shot.
    bool heardPlayer = false;
    /// When the character was last hurt.
    float attackedTime = -16;
    /// Until when the character's last shot keeps it busy.
    float attackTime = -16;
    /// Height of the character's eye point above its position.
    float eyeHeight = 0.4f;
    /// Height of the current target's aim point above the target's position.
    float targetEyeHeight = 0;
    /// Factor on the range at which a crouching player is proposed as a target.
    float sneakRangeMod = 0.4f;
    /// Current target: the player, the player's lean object, or another character.
    Ref<SceneObject> target;
    /// The target character, none when the target is the player.
    Ref<KitCharacter> TargetAIComponent;
    /// Where the target's aim point was last known.
    Vec3 lastVisibleTargetPosition{0, 0, 0};

    /// Hostile to characters of faction `other` (1 and 2 fight each other; 3 fights both).
    [[nodiscard]] bool hostileTo(int other) const;

    /// The player's use action on the character.
    virtual void CommandNPC() {}
    /// An ordered move (the kit's scripted move triggers, its spawn pool).
    virtual void GoToPosition(Vec3 /*position*/, bool /*runToPos*/) {}

    static void reflect(TypeBuilder<KitCharacter>& t);
};

}  // namespace heist
