/*
 * Decides at a trigger volume whether the entering player owns the tool for a target. An entry
 * with the right tag leads to ownsTool(), which reads one weapon-set slot; the answer either marks
 * the target "Usable" and calls opened(), or shows the guide. A matching exit hides the guide and
 * calls left(). Gates differ through their constructor arguments and these two hooks.
 */
#include "interactions/ToolGates.h"

#include "frontend/FieldCheck.h"
#include "frontend/SoundManager.h"
#include "platform/core/Log.h"
#include "platform/playerkit/PlayerController.h"
#include "platform/playerkit/PlayerWeaponSet.h"
#include "platform/playerkit/WeaponSlot.h"

namespace heist {

bool ToolGate::ownsTool(SceneObject& who) const {
    PlayerController* pc = player.get();
    // With no linked player the search starts at the entering object and covers its parents, so
    // the collider may sit on a child of the player.
    if (!pc) pc = who.getComponentInParent<PlayerController>();
    PlayerWeaponSet* set = pc ? pc->weaponSet() : nullptr;
    if (!set) {
        reportSceneFault(*this, "no player weapon set to ask for the tool");
        return false;
    }
    const WeaponSlot* s = set->slot(slot_);
    if (!s) {
        reportSceneFault(*this, "the weapon set has no slot " + std::to_string(slot_));
        return false;
    }
    // Read afresh on each entry, so a tool bought since the last visit counts at once.
    return s->haveWeapon;
}

void ToolGate::onTriggerEnter(SceneObject& other) {
    if (!other.compareTag(tagName)) return;
    if (!ownsTool(other)) {
        setShown(activeToolGuide, true, *this, "activeToolGuide");
        // Without the tool the target keeps its tag and opened() is not called.
        return;
    }
    if (ownedLine_) Log::info(ownedLine_);
    if (SceneObject* target = required(door, *this, "door")) target->setTag("Usable");
    opened();
}

void ToolGate::onTriggerExit(SceneObject& other) {
    if (!other.compareTag(tagName)) return;
    // Hidden on every matching exit, whether or not this visit had shown it.
    setShown(activeToolGuide, false, *this, "activeToolGuide");
    left();
}

void ToolGate::reflect(TypeBuilder<ToolGate>& t) {
    t.field("tagName", &ToolGate::tagName)
        .field("player", &ToolGate::player)
        .field("door", &ToolGate::door)
        .field("activeToolGuide", &ToolGate::activeToolGuide);
}

void CheckUniversalTool::reflect(TypeBuilder<CheckUniversalTool>& t) {
    t.base<ToolGate>();
}

void CheckLockPicker::reflect(TypeBuilder<CheckLockPicker>& t) {
    t.base<ToolGate>();
}

void CheckATMHackingDevice::changeTag() {
    // Not permanent: the next entry with the tool sets the tag to "Usable" again.
    if (SceneObject* target = required(door, *this, "door")) target->setTag("Newtag");
}

void CheckATMHackingDevice::reflect(TypeBuilder<CheckATMHackingDevice>& t) {
    t.base<ToolGate>().op("changeTag", &CheckATMHackingDevice::changeTag);
}

void CheckStethoScoope::opened() {
    // Silence, so the player hears the lock's tumblers.
    if (SoundManager* sm = SoundManager::_SoundManager.get()) sm->playGameplaySounds(0.f);
}

void CheckStethoScoope::left() {
    if (SoundManager* sm = SoundManager::_SoundManager.get()) sm->playGameplaySounds(0.35f);
}

void CheckStethoScoope::reflect(TypeBuilder<CheckStethoScoope>& t) {
    t.base<ToolGate>();
}

}  // namespace heist
