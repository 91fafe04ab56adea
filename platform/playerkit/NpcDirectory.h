#pragma once
// NpcDirectory: the live characters of the scene, on the object named "NPC Manager", and the
// choice of a target for a character that sees nothing.
//
// Characters add themselves on their first frame. A character that is destroyed (the random
// spawn draw, a scene change) or killed never counts again: destroyed ones read as unset
// through their Ref and are dropped, dead or switched-off ones are skipped.
//
// Distances are world units.
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class Engine;
class NpcCharacter;

class NpcDirectory : public ScriptComponent {
public:
    /// Name of the scene object that carries the directory.
    static constexpr const char* kObjectName = "NPC Manager";

    /// Appends a character (once; adding it again does nothing).
    void add(NpcCharacter& character);
    /// Forgets a character.
    void remove(const NpcCharacter& character);
    /// The characters that still act (alive and running), in the order they were added.
    [[nodiscard]] std::vector<NpcCharacter*> characters();
    /// Entries kept, acting or not (destroyed ones are dropped as they are seen).
    [[nodiscard]] std::size_t entryCount() const { return npcs_.size(); }

    /// Proposes a target to `caller`, whose object is `self`, standing at `position`, with
    /// engagement range `range` and faction `faction`: the nearest hostile character within
    /// range, or the player when he is nearer and within a detection range that shrinks
    /// while he crouches (× the caller's sneakRangeMod) or lies prone (× a further 0.75) -
    /// never the player for a friendly caller unless it hunts him. Sets the caller's target
    /// fields; leaves them alone when there is nothing to propose.
    void FindClosestTarget(SceneObject& self, NpcCharacter& caller, const Vec3& position,
                           float range, int faction);

    /// Sends every following character to `position` at a run (an ordered move).
    void moveFollowers(const Vec3& position);
    /// moveFollowers to the position of `place` (hooks, scripts).
    void MoveFollowersTo(SceneObject* place);

    /// The running directory of the scene, or null.
    static NpcDirectory* of(Engine& engine);

    static void reflect(TypeBuilder<NpcDirectory>& t);

private:
    struct Entry {
        NpcCharacter* npc;
        Vec3 position;
        int faction;
    };
    /// Refreshes the frame's snapshot of acting characters (once per frame).
    const std::vector<Entry>& snapshot();

    std::vector<Ref<NpcCharacter>> npcs_;
    std::vector<Entry> snapshot_;
    // The player as the camera rig names him, looked up once per frame (the lookup walks
    // the scene's objects for the main camera).
    Ref<SceneObject> player_;
    unsigned long long snapshotFrame_ = ~0ull;
    bool dirty_ = true;
};

}  // namespace heist
