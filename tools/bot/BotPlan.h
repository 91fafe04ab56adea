#pragma once
// BotPlan: what the bot sets out to do in a mission, step by step - the mission's own plan
// (its objectives in the order a player takes them), as the bot reads it.
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace heist {

enum class BotStepKind { Buy, Gate, Use, Sell, Drive, Deliver, Reach, Leave };

struct BotStep {
    BotStepKind kind = BotStepKind::Reach;
    /// Where the step happens: a shop's zone, a tool gate's volume, what the use action acts
    /// on, the car's get-in volume, the delivery point, a place to reach or to pass through.
    Ref<SceneObject> at;
    /// The tool a buy step buys (0 universal hacking tool, 1 lock picker, 2 ATM hacking
    /// device, 3 stethoscope).
    int tool = -1;
};

/// "buy", "gate", ... as plans name the kinds.
[[nodiscard]] const char* stepName(BotStepKind kind);
/// One line for the log: "use Missions/Night Shift/Level/Safe".
[[nodiscard]] std::string describe(const BotStep& step);

}  // namespace heist
