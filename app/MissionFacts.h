#pragma once
// What a mission's objects do, as far as a check or a bot playing the mission needs to know:
// which tool a gate asks for, and what the hooks of an object give when the player uses it,
// walks into it or gets into a car there (loot, coins, the mission's result, objects shown or
// hidden, objective parts counted). Everything is read from the built scene; nothing runs.
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/EventHook.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

/// Loot kinds of the heist inventory (0 cash bundle ... 9 the stolen car).
constexpr int kMissionLootKinds = 10;
constexpr int kMissionTools = 4;

/// The tool (0 universal hacking tool, 1 lock picker, 2 ATM hacking device, 3 stethoscope)
/// the tool gate on `o` asks for; -1 when `o` carries no gate.
int gateTool(const SceneObject& o);
/// The target the gate on `o` opens for use; null without a gate or when it is unset.
SceneObject* gateTarget(const SceneObject& o);
/// "universal hacking tool", "lock picker", ...; "tool N" for other indices.
std::string_view toolName(int tool);

/// Every hook of a component of the game, named as scene files name them; empty for types
/// without hooks.
std::vector<std::pair<std::string_view, const EventHook*>> hooksOf(const ScriptComponent& c);

/// When the hooks of an object fire.
enum class HookMoment {
    Use,       ///< the use action: a loot item's, container's, pickup's or use target's hooks
    Enter,     ///< walking (or driving) into its volume: TriggerEvents' onTriggerEnter
    Exit,      ///< leaving its volume: TriggerEvents' onTriggerExit
    CarEnter,  ///< getting into the car there: CarEnterExit's OnCarEnter
};
/// The hooks of `o` that fire at `moment`, for the tag "Player" (the player and the driven car).
std::vector<const EventHook*> hooksAt(const SceneObject& o, HookMoment moment);

}  // namespace heist
