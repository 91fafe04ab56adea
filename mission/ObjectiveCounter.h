#pragma once
// ObjectiveCounter: an objective made of several parts (the goods on the shelves, the cash
// machines on the street). Each part's hook calls Add(); when the count reaches `required`,
// `onReached` is raised, once - typically it opens the mission's way out. It counts only while
// its object is active in the hierarchy, so the counter of a mission not being played never
// fires.
#include "platform/core/Codecs.h"
#include "platform/core/EventHook.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class ObjectiveCounter : public ScriptComponent {
public:
    /// Parts needed, at least 1.
    int required = 1;
    /// Parts done so far (state).
    int count = 0;
    EventHook onReached;

    void Add();

    static void reflect(TypeBuilder<ObjectiveCounter>& t);
};

}  // namespace heist
