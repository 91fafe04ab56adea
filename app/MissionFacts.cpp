/*
 * Answers questions about mission objects by looking up their components and handing back pointers
 * to the hooks stored inside them. gateTool and gateTarget describe a tool gate, and toolName
 * turns gateTool's number into text. hooksOf lists the hooks of one component under their names,
 * while hooksAt starts from an object and picks the hooks that belong to a given moment. The
 * functions keep no state and fire nothing, and the code is compiled when the interactions,
 * frontend and playerkit folders are all in the build.
 */
#include "app/MissionFacts.h"

#if defined(HEIST_HAS_INTERACTIONS) && defined(HEIST_HAS_FRONTEND) && defined(HEIST_HAS_PLAYERKIT)
#include "frontend/EnableAndDisable.h"
#include "interactions/CarEnterExit.h"
#include "interactions/CarEyeSight.h"
#include "interactions/LootContainer.h"
#include "interactions/LootItem.h"
#include "interactions/PickupItems.h"
#include "interactions/ToolGates.h"
#include "interactions/TriggerEvents.h"
#include "mission/LevelModel_Handler.h"
#include "mission/ObjectiveCounter.h"
#include "platform/playerkit/DamageReceiver.h"
#include "platform/playerkit/PlayerController.h"
#include "platform/playerkit/UseTarget.h"
#include "platform/ui/KeyShortcut.h"
#include "platform/ui/UiButton.h"

namespace heist {

// The checks run in number order, so an object carrying two of these components reports the lower
// number. The numbers must stay in step with the cases in toolName.
int gateTool(const SceneObject& o) {
    if (o.getComponent<CheckUniversalTool>()) return 0;
    if (o.getComponent<CheckLockPicker>()) return 1;
    if (o.getComponent<CheckATMHackingDevice>()) return 2;
    if (o.getComponent<CheckStethoScoope>()) return 3;
    return -1;
}

// Null has two causes here, no gate or a gate whose door is unset; gateTool tells them apart by
// returning -1 when it finds no gate component.
SceneObject* gateTarget(const SceneObject& o) {
    const ToolGate* g = o.getComponent<ToolGate>();
    return g ? g->door.get() : nullptr;
}

// The views refer to string literals, so they stay valid for the whole run.
std::string_view toolName(int tool) {
    switch (tool) {
        case 0:
            return "universal hacking tool";
        case 1:
            return "lock picker";
        case 2:
            return "ATM hacking device";
        case 3:
            return "stethoscope";
        default:
            return "unknown tool";
    }
}

// The first matching cast wins, and dynamic_cast also accepts derived classes, so a type derived
// from another in this chain must be tested before its base. The returned pointers lead into the
// component and must not be used after it is destroyed.
std::vector<std::pair<std::string_view, const EventHook*>> hooksOf(const ScriptComponent& c) {
    if (auto* t = dynamic_cast<const TriggerEvents*>(&c))
        return {{"onTriggerEnter", &t->enterHook}, {"onTriggerExit", &t->exitHook}};
    if (auto* t = dynamic_cast<const CarEyeSight*>(&c))
        return {{"onTriggerEnter", &t->enterHook},
                {"onTriggerExit", &t->exitHook},
                {"onTriggerStay", &t->stayHook}};
    if (auto* t = dynamic_cast<const LootContainer*>(&c)) return {{"payout", &t->payout}};
    if (auto* t = dynamic_cast<const LootItem*>(&c)) return {{"collect", &t->collect}};
    if (auto* t = dynamic_cast<const PickupItems*>(&c)) return {{"pickup", &t->pickup}};
    if (auto* t = dynamic_cast<const CarEnterExit*>(&c))
        return {{"OnCarEnter", &t->OnCarEnter}, {"OnCarExit", &t->OnCarExit}};
    if (auto* t = dynamic_cast<const LevelModel_Handler*>(&c))
        return {{"ShowObjective", &t->ShowObjective}};
    if (auto* t = dynamic_cast<const ObjectiveCounter*>(&c)) return {{"onReached", &t->onReached}};
    if (auto* t = dynamic_cast<const EnableAndDisable*>(&c))
        return {{"OnEnableEvent", &t->OnEnableEvent}, {"OnDisableEvent", &t->OnDisableEvent}};
    if (auto* t = dynamic_cast<const UiButton*>(&c)) return {{"onClick", &t->onClick}};
    if (auto* t = dynamic_cast<const KeyShortcut*>(&c)) return {{"onPressed", &t->onPressed}};
    if (auto* t = dynamic_cast<const UseTarget*>(&c)) return {{"onUse", &t->onUse}};
    if (auto* t = dynamic_cast<const PlayerController*>(&c))
        return {{"onDeath", &t->onDeath}, {"onHurt", &t->onHurt}};
    if (auto* t = dynamic_cast<const DamageReceiver*>(&c))
        return {{"onDeath", &t->onDeath}, {"onHurt", &t->onHurt}};
    return {};
}

// Gives fewer hooks than hooksOf: CarEyeSight's trigger hooks and OnCarExit belong to no moment
// here. An object without a matching component yields an empty list.
std::vector<const EventHook*> hooksAt(const SceneObject& o, HookMoment moment) {
    std::vector<const EventHook*> out;
    switch (moment) {
        case HookMoment::Use:
            // These tests are independent, so an object with both a LootItem and a UseTarget gives
            // two hooks, collect before onUse.
            if (auto* c = o.getComponent<LootItem>()) out.push_back(&c->collect);
            if (auto* c = o.getComponent<LootContainer>()) out.push_back(&c->payout);
            if (auto* c = o.getComponent<PickupItems>()) out.push_back(&c->pickup);
            if (auto* c = o.getComponent<UseTarget>()) out.push_back(&c->onUse);
            break;
        case HookMoment::Enter:
        case HookMoment::Exit:
            // An object may carry several triggers, so this walks through them. Those set to
            // collision mode or to a tag other than "Player" are skipped, and the moment then
            // selects which of the two hooks is taken.
            for (TriggerEvents* t : o.getComponents<TriggerEvents>())
                if (!t->isCollision && t->tagName == "Player")
                    out.push_back(moment == HookMoment::Enter ? &t->enterHook : &t->exitHook);
            break;
        case HookMoment::CarEnter:
            if (auto* c = o.getComponent<CarEnterExit>()) out.push_back(&c->OnCarEnter);
            break;
    }
    return out;
}

}  // namespace heist

#endif
