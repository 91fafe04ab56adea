#pragma once
// MissionPlan: a mission's objectives as data, the steps of one way to win it in the order a
// player takes them. It sits on the mission object beside the LevelModel_Handler and does
// nothing at run time: the gameplay validator (`heist check-missions`) walks it to prove the
// mission can be won in time with what the career has earned by then, and a walkthrough bot
// reads it to know what to do next and where.
//
//   - type: MissionPlan
//     steps:
//       - {do: buy, tool: 0, at: Shops/HeistShopZone}   # paths as anywhere else in a scene
//       - {do: gate, at: ./Level/BackDoorGate}
//       - {do: use, at: ./Level/BackDoor}
//       - {do: use, at: ./Level/Safe}
//       - {do: reach, at: ./Level/Getaway}
//
// The steps, and what `at` names:
//   buy      the heist shop's zone (a WeaponStoreEnterExit volume): walk in and buy tool
//            `tool` (0 universal hacking tool, 1 lock picker, 2 ATM hacking device,
//            3 stethoscope). Skipped when the tool is already owned.
//   gate     a tool gate's volume: walk into it holding its tool, which opens its target.
//   use      what the use action acts on: a door, a safe or cash machine, a loot item.
//   sell     the pawn shop's zone (a PawnShopEnterExit volume): walk in and sell every unit
//            of loot held, one press of a kind's sell button per unit.
//   drive    the parked car's get-in volume (a CarEnterExit): walk up and get in.
//   deliver  a car check-point (the delivery point): drive the car into it.
//   reach    a place to walk to: a goal volume, or a point on the way.
//   leave    a volume to walk into and out of again (a goal that fires on the way out).
// `seconds` is what the step itself takes beyond getting there, in game seconds (a purchase,
// a door swinging open, a car starting); left out, the kind's default below. The plan's last
// step is the one that wins the mission.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

enum class PlanStepKind { Buy, Gate, Use, Sell, Drive, Deliver, Reach, Leave };

struct PlanStep {
    PlanStepKind kind = PlanStepKind::Reach;
    /// Where the step happens (see the kinds above).
    Ref<SceneObject> at;
    /// The tool a buy step buys (0 to 3); -1 for other kinds.
    int tool = -1;
    /// The step's own time, game seconds; below 0: the kind's default.
    float seconds = -1;

    /// `seconds`, or the kind's default when it was left out.
    [[nodiscard]] float ownSeconds() const;
};

class MissionPlan : public ScriptComponent {
public:
    std::vector<PlanStep> steps;

    /// What a step of `kind` takes when its `seconds` is left out: a purchase 2, a use 1.5
    /// (a door or safe swinging open), a sale 3, getting into a car 2, the rest 0.
    static float defaultSeconds(PlanStepKind kind);
    /// The name scene files use ("buy", "gate", ...).
    static std::string_view kindName(PlanStepKind kind);

    static void reflect(TypeBuilder<MissionPlan>& t);
};

}  // namespace heist
