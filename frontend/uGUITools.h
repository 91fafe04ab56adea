#pragma once
// uGUITools: an empty marker component for UI objects; it has no behaviour.
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class uGUITools : public ScriptComponent {
public:
    static void reflect(TypeBuilder<uGUITools>&) {}
};

}  // namespace heist
