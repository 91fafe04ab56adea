/*
 * Chooses the guard whose perception record explains a lost mission and writes its line to a
 * label. The player's killer comes first; failing that, the newest record among guards still
 * engaged with him. All of it is read from the live scene when the object is enabled, so the
 * guards' state must still be intact then.
 */
#include "npc/SeenByLine.h"

#include "npc/AI.h"
#include "npc/PerceptionLog.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/playerkit/CameraRig.h"
#include "platform/playerkit/NpcDirectory.h"
#include "platform/playerkit/PlayerController.h"
#include "platform/ui/TextLabel.h"

namespace heist {

std::string SeenByLine::currentLine() const {
    Engine& e = engine();
    SceneObject* player = nullptr;
    if (CameraRig* rig = CameraRig::main(e)) player = rig->playerObj.get();
    // Killed by a guard's shot: that guard's own record.
    if (const PlayerController* pc = player ? player->getComponent<PlayerController>() : nullptr)
        if (pc->dead)
            if (SceneObject* killer = pc->lastAttacker.get())
                if (const AI* g = killer->getComponentInParent<AI>(); g && g->lastPerception.valid)
                    return PerceptionLog::failureLine(g->lastPerception);
    // Any other failure while a guard had him engaged: the latest such record.
    const PerceptionRecord* best = nullptr;
    if (NpcDirectory* dir = NpcDirectory::of(e))
        for (NpcCharacter* c : dir->characters()) {
            const AI* g = dynamic_cast<const AI*>(c);
            if (!g || !g->engaging() || !g->lastPerception.valid) continue;
            const SceneObject* tgt = g->target.get();
            const bool onPlayer = tgt && player && (tgt == player || tgt == g->leanObject());
            // A guard busy with another character counts only if he has also heard the player.
            if (!onPlayer && !g->heardPlayer) continue;
            // On equal times the earlier guard in the directory keeps his place.
            if (!best || g->lastPerception.time > best->time) best = &g->lastPerception;
        }
    return best ? PerceptionLog::failureLine(*best) : std::string();
}

void SeenByLine::onEnable() {
    TextLabel* l = label ? label.get() : getComponent<TextLabel>();
    // An empty line is written too, which clears text left from an earlier showing.
    if (l) l->setText(currentLine());
}

void SeenByLine::reflect(TypeBuilder<SeenByLine>& t) {
    t.field("label", &SeenByLine::label);
}

}  // namespace heist
