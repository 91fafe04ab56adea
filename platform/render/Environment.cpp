/*
 * Advances the hour of a scene, turns it into a sky state, and picks which running instance counts
 * for an engine. Instances enter a process-wide list in onEnable and leave it in onDisable; active
 * searches that list by priority and then by starting order.
 */
#include "platform/render/Environment.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"

namespace heist {

namespace {
RunningList<Environment>& environmentList() {
    static RunningList<Environment> list;
    return list;
}
std::uint64_t nextOrder() {
    static std::uint64_t n = 0;
    return ++n;
}
}  // namespace

SkyState Environment::sky() const {
    SkyState s = skyAt(timeOfDay, sunHeading, moonPhase);
    // An exposure that is zero, negative or not finite is ignored and leaves the hour's own
    // brightness.
    if (std::isfinite(exposure) && exposure > 0) s.exposure *= exposure;
    return s;
}

void Environment::onUpdate() {
    if (hoursPerSecond != 0 && std::isfinite(hoursPerSecond)) {
        timeOfDay += hoursPerSecond * engine().time().delta;
        // fmod keeps the sign, so hour 1 moved back by 2 gives -1, which the next line turns into
        // 23.
        timeOfDay = std::fmod(timeOfDay, 24.f);
        if (timeOfDay < 0) timeOfDay += 24;
    }
}

void Environment::onEnable() {
    // A slot of 0 or more means it is already listed, so enabling it again keeps its place among
    // equals.
    if (slot_ < 0) order_ = nextOrder();
    environmentList().add(this, slot_);
}

void Environment::onDisable() {
    environmentList().remove(slot_, [](Environment& e) -> int& { return e.slot_; });
}

Environment::~Environment() {
    onDisable();
}

const Environment* Environment::active(const Engine& engine) {
    const Environment* best = nullptr;
    for (const Environment* e : environmentList().items()) {
        // The list is shared by all engines in the process.
        if (&e->engine() != &engine || !e->running()) continue;
        if (!best || e->priority > best->priority ||
            (e->priority == best->priority && e->order_ < best->order_))
            best = e;
    }
    return best;
}

void Environment::reflect(TypeBuilder<Environment>& t) {
    t.field("timeOfDay", &Environment::timeOfDay)
        .range(0, 24)
        .field("sunHeading", &Environment::sunHeading)
        .range(-360, 360)
        .field("moonPhase", &Environment::moonPhase)
        .range(0, 1)
        .field("exposure", &Environment::exposure)
        .range(0.01, 100)
        .field("castShadows", &Environment::castShadows)
        .field("hoursPerSecond", &Environment::hoursPerSecond)
        .range(-100, 100)
        .field("priority", &Environment::priority)
        .op("setTimeOfDay", &Environment::setTimeOfDay);
}

}  // namespace heist
