/*
 * Creates characters from a template, up to a limit on how many are alive at once, and sends them
 * on their way. spawn() builds each one under an inactive holder, fills in its orders, moves it
 * into the scene, starts its spawn routine and then gives it a first destination. SpawnWave()
 * repeats this, and onFirstFrame() uses it for the opening wave. The list of characters made
 * serves only to count the living.
 */
#include "platform/playerkit/NpcSpawnPool.h"

#include <algorithm>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/playerkit/CameraRig.h"
#include "platform/playerkit/NpcCharacter.h"
#include "platform/playerkit/WaypointRoute.h"
#include "platform/scene/SceneLoader.h"

namespace heist {

int NpcSpawnPool::aliveCount() const {
    int n = 0;
    for (const auto& r : made_)
        if (NpcCharacter* c = r.get(); c && c->alive()) ++n;
    return n;
}

void NpcSpawnPool::SpawnWave(int count) {
    // Stops at the first failure, since a full pool or a broken template would refuse the rest of
    // the wave too.
    for (int i = 0; i < count; ++i)
        if (!spawn()) break;
}

NpcCharacter* NpcSpawnPool::spawn() {
    std::erase_if(made_, [](const Ref<NpcCharacter>& r) { return !r; });
    // Dead characters don't count, so each death frees a place even while the body remains.
    if (aliveCount() >= maxAlive) return nullptr;
    if (npcTemplate.empty()) {
        Log::warning("NpcSpawnPool: " + object().path() + " has no npcTemplate");
        return nullptr;
    }
    Engine& e = engine();
    // Built under an inactive holder so that nothing of it runs before the pool's orders are
    // in place (an enabled character with `spawned` clear would start itself).
    SceneObject* holder = e.createObject("SpawnHolder", &object());
    holder->setActive(false);
    SceneLoader loader(contentDir_);
    const std::string text = "objects:\n  - template: \"" + npcTemplate + "\"\n";
    if (!loader.buildText(text, object().path() + " (NpcSpawnPool)", e, *holder) ||
        holder->childCount() == 0) {
        for (const auto& err : loader.errors()) Log::error(err);
        e.destroy(holder);
        return nullptr;
    }
    SceneObject* o = holder->child(0);
    // The search must include inactive objects, because everything under the holder is inactive at
    // this point.
    NpcCharacter* npc = o->getComponentInChildren<NpcCharacter>(true);
    if (!npc) {
        Log::error("NpcSpawnPool: template " + npcTemplate + " has no character component");
        e.destroy(holder);
        return nullptr;
    }
    o->setName(o->name() + " " + std::to_string(++serial_));
    SceneObject* at = nullptr;
    if (!spawnPoints.empty()) {
        // Points are used in turn: with three, the indices run 0, 1, 2, 0. An entry that reads as
        // unset still takes its turn, and the pool's own position is used instead.
        at = spawnPoints[nextPoint_ % spawnPoints.size()].get();
        ++nextPoint_;
    }
    const Vec3 pos = at ? at->position() : object().position();
    npc->spawnPool = Ref<NpcSpawnPool>(this);
    // Only ever switches hunting on, so a template that already hunts keeps doing so when the
    // pool's flag is off.
    if (huntPlayer) npc->huntPlayer = true;
    npc->spawned = true;
    npc->waypointRoute = waypointRoute;
    npc->firstWaypoint = firstWaypoint;
    npc->walkOnPatrol = false;
    npc->standWatch = false;
    // Into the scene: it starts running here, with the orders above already in place.
    o->setPosition(pos);
    if (at) o->setRotation(at->rotation());
    o->setParent(object().parent(), true);
    // Must follow the reparenting, or the new character would be destroyed along with its holder.
    e.destroy(holder);
    made_.emplace_back(npc);
    npc->startSpawn();

    Vec3 dest = pos;
    bool haveDest = false;
    if (npc->huntPlayer) {
        CameraRig* rig = CameraRig::main(e);
        if (SceneObject* p = rig ? rig->playerObj.get() : nullptr) {
            dest = p->position();
            haveDest = true;
        }
    } else if (WaypointRoute* r = waypointRoute.get()) {
        // Turns the 1-based waypoint into a valid index: 7 on a route of 4 is clamped to 4 and
        // gives index 3. The inner max keeps the clamp's bounds in order when the route is empty.
        if (SceneObject* w = r->at(std::clamp(firstWaypoint, 1, std::max(1, r->count())) - 1)) {
            dest = w->position();
            haveDest = true;
        }
    }
    if (haveDest) npc->GoToPosition(dest, true);
    return npc;
}

void NpcSpawnPool::onFirstFrame() {
    SpawnWave(spawnOnStart);
}

void NpcSpawnPool::reflect(TypeBuilder<NpcSpawnPool>& t) {
    using P = NpcSpawnPool;
    t.fieldWith("npcTemplate", "string",
                [](P& p, const DataNode& n, LoadContext& ctx) {
                    // Kept from load time because spawn() needs the content directory later, when
                    // no load context is at hand.
                    p.contentDir_ = ctx.contentDir();
                    return FieldCodec<std::string>::decode(n, p.npcTemplate, ctx);
                })
        .field("spawnPoints", &P::spawnPoints)
        .field("maxAlive", &P::maxAlive)
        .field("spawnOnStart", &P::spawnOnStart)
        .field("huntPlayer", &P::huntPlayer)
        .field("waypointRoute", &P::waypointRoute)
        .field("firstWaypoint", &P::firstWaypoint)
        .op("SpawnNPC", &P::SpawnNPC)
        .op("SpawnWave", &P::SpawnWave);
}

}  // namespace heist
