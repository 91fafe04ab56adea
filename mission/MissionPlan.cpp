/*
 * Reads a mission's plan from scene data into PlanStep entries and answers questions about step
 * kinds. Loading enters through decodeSteps, which sizes the list and passes each entry to
 * decodeStep; that checks the keys, kind, tool and seconds, then leaves the object path to be
 * resolved later. Mistakes are reported through the LoadContext together with the node they
 * concern. One table of names and kinds serves decoding, the error texts and kindName.
 */
#include "mission/MissionPlan.h"

#include <array>
#include <utility>

#include "platform/core/Codecs.h"

namespace heist {

namespace {

// A new kind needs an entry here: without one, scene files cannot name it and kindName returns
// "?".
constexpr std::array<std::pair<std::string_view, PlanStepKind>, 8> kKinds = {{
    {"buy", PlanStepKind::Buy},
    {"gate", PlanStepKind::Gate},
    {"use", PlanStepKind::Use},
    {"sell", PlanStepKind::Sell},
    {"drive", PlanStepKind::Drive},
    {"deliver", PlanStepKind::Deliver},
    {"reach", PlanStepKind::Reach},
    {"leave", PlanStepKind::Leave},
}};

// The messages below spell the range out as "0 to 3", so a change here must be made there too.
constexpr int kTools = 4;

std::string kindList() {
    std::string s;
    for (const auto& [name, kind] : kKinds) s += (s.empty() ? "" : ", ") + std::string(name);
    return s;
}

/// One entry of `steps`: {do, at, tool, seconds}. Its target resolves once every object exists;
/// the step is found again by index, since the list is complete by then.
bool decodeStep(MissionPlan& plan, std::size_t index, const DataNode& n, LoadContext& c) {
    if (!n.isMap()) {
        c.error(n, "expected a step: {do: buy|gate|use|..., at: path}");
        return false;
    }
    // An unknown key or a misplaced tool clears this and decoding goes on, so one load can report
    // several mistakes; a missing kind or place returns at once.
    bool ok = true;
    for (const auto& [k, v] : n.entries)
        if (k != "do" && k != "at" && k != "tool" && k != "seconds") {
            c.error(v, "unknown key '" + k + "' in a plan step (do, at, tool, seconds)");
            ok = false;
        }
    PlanStep& step = plan.steps[index];
    const DataNode* what = n.get("do");
    if (!what || !what->isScalar()) {
        c.error(n, "a plan step needs 'do': one of " + kindList());
        return false;
    }
    bool known = false;
    for (const auto& [name, kind] : kKinds)
        if (what->scalar == name) {
            step.kind = kind;
            known = true;
        }
    if (!known) {
        c.error(*what, "no plan step '" + what->scalar + "' (steps: " + kindList() + ")");
        return false;
    }
    const DataNode* tool = n.get("tool");
    if (step.kind == PlanStepKind::Buy) {
        if (!tool) {
            c.error(n, "a buy step needs 'tool' (0 to 3)");
            ok = false;
        } else if (detail::decodeInt(*tool, step.tool, c) &&
                   (step.tool < 0 || step.tool >= kTools)) {
            c.error(*tool, "tool must be from 0 to 3, got " + tool->scalar);
            ok = false;
        }
    } else if (tool) {
        c.error(*tool, "only a buy step takes a tool");
        ok = false;
    }
    if (const DataNode* s = n.get("seconds")) {
        if (detail::decodeFloat(*s, step.seconds, c) && step.seconds < 0) {
            c.error(*s, "seconds must be 0 or more, got " + s->scalar);
            ok = false;
        }
    }
    const DataNode* at = n.get("at");
    if (!at) {
        c.error(n, "a plan step needs 'at': the object it happens at");
        return false;
    }
    // The callback keeps this bare pointer, so the plan must stay at the same address until the
    // path is resolved. The index test covers a list that has become shorter by then.
    MissionPlan* p = &plan;
    return detail::decodeObjectPath(*at, c,
                                    [p, index](SceneObject* o) {
                                        if (index < p->steps.size())
                                            p->steps[index].at = Ref<SceneObject>(o);
                                    }) &&
           ok;
}

bool decodeSteps(MissionPlan& plan, const DataNode& n, LoadContext& c) {
    // Decoding replaces earlier steps instead of adding to them; a null value is accepted as an
    // empty plan.
    plan.steps.clear();
    if (n.isNull()) return true;
    if (!n.isSequence()) {
        c.error(n, "expected a list of steps");
        return false;
    }
    // Sized in full before any entry is decoded, so the reference decodeStep holds into the list
    // stays valid.
    plan.steps.resize(n.items.size());
    bool ok = true;
    // decodeStep stands left of && so that it runs for later entries even after one has failed.
    for (std::size_t i = 0; i < n.items.size(); ++i) ok = decodeStep(plan, i, n.items[i], c) && ok;
    return ok;
}

}  // namespace

// An explicit 0 counts as given: a use step with seconds 0 takes 0, while one left at -1 takes
// 1.5.
float PlanStep::ownSeconds() const {
    return seconds >= 0 ? seconds : MissionPlan::defaultSeconds(kind);
}

float MissionPlan::defaultSeconds(PlanStepKind kind) {
    switch (kind) {
        case PlanStepKind::Buy:
            return 2;
        case PlanStepKind::Use:
            return 1.5f;
        case PlanStepKind::Sell:
            return 3;
        case PlanStepKind::Drive:
            return 2;
        // Gate, deliver, reach and leave end here, as would a new kind without a case of its own.
        default:
            return 0;
    }
}

std::string_view MissionPlan::kindName(PlanStepKind kind) {
    for (const auto& [name, k] : kKinds)
        if (k == kind) return name;
    return "?";
}

void MissionPlan::reflect(TypeBuilder<MissionPlan>& t) {
    t.fieldWith("steps", "plan steps", decodeSteps);
}

}  // namespace heist
