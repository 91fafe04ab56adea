/*
 * Keeps the list of characters and answers target queries from a snapshot that is rebuilt at most
 * once per frame unless the list changes. add() and remove() only edit the list and mark it dirty;
 * the next query rebuilds the entries and looks up the player again. FindClosestTarget() writes
 * its choice straight into the caller's fields, and moveFollowers() gives orders to the same
 * entries.
 */
#include "platform/playerkit/NpcDirectory.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/playerkit/CameraRig.h"
#include "platform/playerkit/NpcCharacter.h"
#include "platform/playerkit/PlayerWalker.h"

namespace heist {

void NpcDirectory::add(NpcCharacter& character) {
    for (const auto& r : npcs_)
        if (r.get() == &character) return;
    npcs_.emplace_back(&character);
    dirty_ = true;
}

void NpcDirectory::remove(const NpcCharacter& character) {
    std::erase_if(npcs_, [&](const Ref<NpcCharacter>& r) { return r.get() == &character; });
    dirty_ = true;
}

std::vector<NpcCharacter*> NpcDirectory::characters() {
    std::vector<NpcCharacter*> out;
    for (const Entry& e : snapshot()) out.push_back(e.npc);
    return out;
}

const std::vector<NpcDirectory::Entry>& NpcDirectory::snapshot() {
    const unsigned long long frame = engine().time().frame;
    // A rebuild reuses the same vector, so references from an earlier call don't outlive a change
    // to the list.
    if (!dirty_ && frame == snapshotFrame_) return snapshot_;
    snapshotFrame_ = frame;
    dirty_ = false;
    snapshot_.clear();
    CameraRig* rig = CameraRig::main(engine());
    player_ = rig ? rig->playerObj : Ref<SceneObject>();
    // Destroyed characters read as unset: drop them for good, so nothing reads them later.
    std::erase_if(npcs_, [](const Ref<NpcCharacter>& r) { return !r; });
    for (const auto& r : npcs_) {
        NpcCharacter* n = r.get();
        if (!n->alive()) continue;
        snapshot_.push_back({n, n->object().position(), n->factionNum});
    }
    return snapshot_;
}

void NpcDirectory::FindClosestTarget(SceneObject& self, NpcCharacter& caller, const Vec3& position,
                                     float range, int faction) {
    // Characters move every frame, but within one frame every caller sees the same picture.
    const std::vector<Entry>& all = snapshot();
    const Entry* nearest = nullptr;
    // Starting at `range` makes it the limit: a character exactly at that distance is not chosen.
    float nearestDist = range;
    for (const Entry& e : all) {
        if (e.npc == &caller || &e.npc->object() == &self) continue;
        // Killed or destroyed since the snapshot was taken, earlier in this frame.
        if (!e.npc->running()) continue;
        // Factions 1, 2 and 3 are each hostile to the other two; the same faction, or a number
        // outside 1 to 3, never matches.
        const bool hostile = (faction == 1 && (e.faction == 2 || e.faction == 3)) ||
                             (faction == 2 && (e.faction == 1 || e.faction == 3)) ||
                             (faction == 3 && (e.faction == 1 || e.faction == 2));
        if (!hostile) continue;
        const float d = glm::distance(position, e.position);
        if (d < nearestDist) {
            nearestDist = d;
            nearest = &e;
        }
    }

    // The player may have been switched off since the snapshot, so his state is checked again
    // here.
    SceneObject* player = player_.get();
    if (player && !player->activeInHierarchy()) player = nullptr;
    PlayerWalker* walker = player ? player->getComponent<PlayerWalker>() : nullptr;
    if (player) {
        const float playerDist = glm::distance(position, player->position());
        float detect = range;
        // A caller that has heard the player keeps its full range. Otherwise, with range 20 and
        // sneakRangeMod 0.4, a crouched player is detected within 8 units and a prone one within
        // 6.
        if (!caller.heardPlayer && walker) {
            if (walker->prone)
                detect = range * caller.sneakRangeMod * 0.75f;
            else if (walker->crouched)
                detect = range * caller.sneakRangeMod;
        }
        const float capsule = walker ? walker->capsuleHeight() : 2.f;
        // Hunting overrides faction, detection range and any nearer character.
        if ((faction != 1 && playerDist < detect && playerDist < nearestDist) ||
            caller.huntPlayer) {
            caller.target = Ref<SceneObject>(player);
            // Cleared so that a character targeted earlier doesn't linger beside the player as
            // target.
            caller.TargetAIComponent.reset();
            caller.targetEyeHeight = 0.25f * capsule;
            return;
        }
    } else if (caller.huntPlayer) {
        // A hunter whose player is missing or inactive gets no proposal, rather than turning on a
        // nearby character.
        return;
    }
    if (nearest) {
        caller.TargetAIComponent = Ref<KitCharacter>(nearest->npc);
        caller.targetEyeHeight = nearest->npc->eyeHeight;
        caller.target = Ref<SceneObject>(&nearest->npc->object());
        // Gives the caller a last known position at once, although it hasn't seen this target
        // itself.
        caller.lastVisibleTargetPosition = nearest->npc->aimPoint();
    }
}

void NpcDirectory::moveFollowers(const Vec3& position) {
    for (const Entry& e : snapshot())
        if (e.npc->running() && e.npc->followPlayer) e.npc->GoToPosition(position, true);
}

void NpcDirectory::MoveFollowersTo(SceneObject* place) {
    if (place) moveFollowers(place->position());
}

NpcDirectory* NpcDirectory::of(Engine& engine) {
    SceneObject* o = engine.findByName(kObjectName);
    NpcDirectory* d = o ? o->getComponent<NpcDirectory>() : nullptr;
    // A directory that isn't running is reported as null, so callers need only one check.
    return d && d->running() ? d : nullptr;
}

void NpcDirectory::reflect(TypeBuilder<NpcDirectory>& t) {
    t.op("MoveFollowersTo", &NpcDirectory::MoveFollowersTo);
}

}  // namespace heist
