#pragma once
// UseTarget: what an object does when the player uses it (doors, safes, cash machines). The
// use action sends "ActivateObject" to the object it acts on; this component answers it by
// raising `onUse`, as bound in the scene. The object must carry the tag "Usable" for the use
// action to reach it.
#include "platform/core/EventHook.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class UseTarget : public ScriptComponent {
public:
    EventHook onUse;
    int uses = 0;

    void ActivateObject();
    static void reflect(TypeBuilder<UseTarget>& t);
};

}  // namespace heist
