/*
 * Counts finished parts through Add and raises onReached on the call that makes count equal
 * required.
 */
#include "mission/ObjectiveCounter.h"

namespace heist {

void ObjectiveCounter::Add() {
    // A count loaded at or above required returns here, so onReached is not raised.
    if (!object().activeInHierarchy() || count >= required) return;
    if (++count == required) onReached.invoke();
}

void ObjectiveCounter::reflect(TypeBuilder<ObjectiveCounter>& t) {
    t.field("required", &ObjectiveCounter::required)
        .range(1, 10000)
        .field("count", &ObjectiveCounter::count)
        .range(0, 10000)
        .field("onReached", &ObjectiveCounter::onReached)
        .op("Add", &ObjectiveCounter::Add);
}

}  // namespace heist
