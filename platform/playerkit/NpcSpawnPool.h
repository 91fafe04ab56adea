#pragma once
// NpcSpawnPool: creates characters at run time from a template (content/templates/NAME.yaml)
// at its spawn points, in turn. A created character gets `spawned` set (so it does not start
// on its own), the pool's hunter flag (only when set), its route and first waypoint, walks
// nothing on patrol until it has reached its route (`walkOnPatrol` and `standWatch` false),
// then its spawn routine is started and it is ordered to run to the player (a hunter) or to
// its first waypoint.
//
// `maxAlive` caps how many of the pool's characters act at once; dead and destroyed ones make
// room again. Times are game seconds.
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class NpcCharacter;
class WaypointRoute;

class NpcSpawnPool : public ScriptComponent {
public:
    /// Template name of the character ("guards/guard").
    std::string npcTemplate;
    /// Where characters appear, used in turn; the pool's own position when empty.
    std::vector<Ref<SceneObject>> spawnPoints;
    /// Characters of this pool that may act at once.
    int maxAlive = 4;
    /// Characters created on the pool's first frame.
    int spawnOnStart = 0;
    /// Created characters hunt the player.
    bool huntPlayer = false;
    Ref<WaypointRoute> waypointRoute;
    int firstWaypoint = 1;

    /// Creates one character now; null when the pool is full or the template cannot be built
    /// (logged).
    NpcCharacter* spawn();
    /// spawn() as an operation (hooks: an alarm wakes a guard).
    void SpawnNPC() { (void)spawn(); }
    /// Creates up to `count` characters.
    void SpawnWave(int count);
    /// The pool's characters that still act.
    [[nodiscard]] int aliveCount() const;

    void onFirstFrame() override;
    static void reflect(TypeBuilder<NpcSpawnPool>& t);

private:
    std::string contentDir_ = "content";  // of the scene file that named the template
    std::vector<Ref<NpcCharacter>> made_;
    std::size_t nextPoint_ = 0;
    int serial_ = 0;
};

}  // namespace heist
