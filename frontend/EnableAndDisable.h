#pragma once
// EnableAndDisable: raises one hook each time its object starts running and another each time
// it stops, then notes it in the debug log.
#include "platform/core/EventHook.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class EnableAndDisable : public ScriptComponent {
public:
    EventHook OnEnableEvent;
    EventHook OnDisableEvent;

    void onEnable() override;
    void onDisable() override;
    static void reflect(TypeBuilder<EnableAndDisable>& t);
};

}  // namespace heist
