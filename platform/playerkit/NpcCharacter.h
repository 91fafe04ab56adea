#pragma once
// NpcCharacter: what the kit's NPC services (directory, spawn pool, attack unit, scripted move
// triggers, the follower command) read and write of a character beyond KitCharacter. The
// game's character component derives from it and registers these fields with
// `base<NpcCharacter>()`; the kit never sees the game's own type.
//
// Times are game seconds (Time::gameTime); distances world units.
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/playerkit/KitCharacter.h"

namespace heist {

class NpcSpawnPool;
class WaypointRoute;

class NpcCharacter : public KitCharacter {
public:
    /// Set by the spawn pool on characters it created; such a character does not start its
    /// own behaviour when enabled (the pool starts it).
    bool spawned = false;
    /// The pool that created the character.
    Ref<NpcSpawnPool> spawnPool;
    /// The route to patrol.
    Ref<WaypointRoute> waypointRoute;
    /// 1-based position in the route of the first waypoint.
    int firstWaypoint = 1;
    /// Walk (rather than run) between waypoints.
    bool walkOnPatrol = true;
    /// Stand watch even when a route is set.
    bool standWatch = false;
    /// Follows the player (friendly companions).
    bool followPlayer = false;

    /// Starts the character's spawn routine (the pool calls it after setting the fields).
    virtual void startSpawn() {}
    /// Starts the character's turn routine toward `position` (the scripted move triggers):
    /// `rotationSpeed` is the slerp rate per second, `turnTimer` the longest turn in seconds.
    virtual void startRotateTowards(Vec3 /*position*/, float /*rotationSpeed*/, float /*turnTimer*/,
                                    bool /*attacking*/) {}
    /// The character still acts: its component runs and it has not died.
    [[nodiscard]] bool alive() const;
    /// Aim point of the character as a target: its position + its up × `eyeHeight`.
    [[nodiscard]] Vec3 aimPoint() const;

    static void reflect(TypeBuilder<NpcCharacter>& t);
};

}  // namespace heist
