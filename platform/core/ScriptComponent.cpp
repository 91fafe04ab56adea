/*
 * Passes a component's requests on to its engine, which it reaches through the object it sits on.
 * Enabling goes to the engine's refresh; routines and delayed calls go to the routine scheduler.
 * Those paths dereference object_, so the component must be attached before they are used.
 */
#include "platform/core/ScriptComponent.h"

#include "platform/core/Engine.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/SceneObject.h"

namespace heist {

ScriptComponent::~ScriptComponent() = default;

Engine& ScriptComponent::engine() const {
    return object_->engine();
}

// The object's flag counts too, so a component reads as destroyed even while its own flag is still
// unset. The null test lets an unattached component answer.
bool ScriptComponent::destroyed() const {
    return destroyed_ || (object_ && object_->destroyed());
}

bool ScriptComponent::running() const {
    return runningNow_ && !destroyed();
}

void ScriptComponent::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    engine().refreshComponent(*this);
}

RoutineHandle ScriptComponent::startRoutine(Routine routine, std::string name) {
    // A routine cannot start on an object that is not active (as in a mature engine): it would
    // never be resumed.
    if (destroyed() || !object_->activeInHierarchy()) return {};
    return engine().routines().start(std::move(routine), this, std::move(name));
}

void ScriptComponent::stopRoutine(std::string_view name) {
    auto& sched = engine().routines();
    for (RoutineHandle h : routines_)
        if (sched.alive(h) && sched.name(h) == name) sched.stop(h);
}

// A handle missing from this component's own list is ignored, so one component cannot stop
// another's routine here.
void ScriptComponent::stopRoutine(RoutineHandle handle) {
    for (RoutineHandle h : routines_)
        if (h == handle) {
            engine().routines().stop(h);
            return;
        }
}

void ScriptComponent::stopAllRoutines() {
    auto& sched = engine().routines();
    std::vector<RoutineHandle> list;
    // Emptying routines_ first means the loop walks a local list, whatever stopping does to the
    // member.
    list.swap(routines_);
    for (RoutineHandle h : list) sched.stop(h);
}

bool ScriptComponent::routineRunning(RoutineHandle handle) const {
    return engine().routines().alive(handle);
}

void ScriptComponent::invokeLater(std::string_view op, double gameSeconds) {
    engine().routines().invokeLater(Ref<ScriptComponent>(this), std::string(op), gameSeconds);
}

void ScriptComponent::cancelInvoke(std::string_view op) {
    engine().routines().cancelInvoke(this, op);
}

}  // namespace heist
