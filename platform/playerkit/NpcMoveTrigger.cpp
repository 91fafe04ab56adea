/*
 * Passes one scripted order to a list of characters, either when the player enters the volume or
 * when Activate() is called directly. Activate() looks up the player once, then gives each living
 * character a move or a turn.
 */
#include "platform/playerkit/NpcMoveTrigger.h"

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/playerkit/CameraRig.h"
#include "platform/playerkit/NpcCharacter.h"
#include "platform/playerkit/PlayerController.h"

namespace heist {

void NpcMoveTrigger::onTriggerEnter(SceneObject& other) {
    // The parent search lets a collider on a child of the player's object count as the player.
    if (!other.getComponentInParent<PlayerController>()) return;
    Activate();
}

void NpcMoveTrigger::Activate() {
    // Counts activations, even those where no listed character could take the order.
    ++fired;
    SceneObject* player = nullptr;
    if (CameraRig* rig = CameraRig::main(engine())) player = rig->playerObj.get();
    for (const auto& r : npcs) {
        SceneObject* o = r.get();
        NpcCharacter* npc = o ? o->getComponent<NpcCharacter>() : nullptr;
        if (!npc || !npc->alive()) continue;
        // A destination wins over turning; without a player only the turn orders are dropped.
        if (SceneObject* dest = moveTo.get())
            npc->GoToPosition(dest->position(), runToPosition);
        else if (turnToPlayer && player)
            npc->startRotateTowards(player->position(), rotationSpeed, turnTime, false);
    }
    if (once) setEnabled(false);
}

void NpcMoveTrigger::reflect(TypeBuilder<NpcMoveTrigger>& t) {
    using M = NpcMoveTrigger;
    t.field("npcs", &M::npcs)
        .field("moveTo", &M::moveTo)
        .field("runToPosition", &M::runToPosition)
        .field("turnToPlayer", &M::turnToPlayer)
        .field("rotationSpeed", &M::rotationSpeed)
        .field("turnTime", &M::turnTime)
        .field("once", &M::once)
        .op("Activate", &M::Activate);
}

}  // namespace heist
