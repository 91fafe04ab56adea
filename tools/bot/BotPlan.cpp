/*
 * Turns plan steps into text for the log.
 */
#include "tools/bot/BotPlan.h"

namespace heist {

const char* stepName(BotStepKind kind) {
    switch (kind) {
        case BotStepKind::Buy:
            return "buy";
        case BotStepKind::Gate:
            return "gate";
        case BotStepKind::Use:
            return "use";
        case BotStepKind::Sell:
            return "sell";
        case BotStepKind::Drive:
            return "drive";
        case BotStepKind::Deliver:
            return "deliver";
        case BotStepKind::Reach:
            return "reach";
        case BotStepKind::Leave:
            return "leave";
    }
    // Reached only by a value outside the enumerators; each named kind returns above.
    return "?";
}

// Only a buy step names its tool, and a reference that no longer resolves is still described: "buy
// tool 1 at (nothing)".
std::string describe(const BotStep& step) {
    std::string s = stepName(step.kind);
    if (step.kind == BotStepKind::Buy) s += " tool " + std::to_string(step.tool);
    const SceneObject* o = step.at.get();
    s += " at " + (o ? o->path() : std::string("(nothing)"));
    return s;
}

}  // namespace heist
