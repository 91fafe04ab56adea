#pragma once
// AdTestPanelGate: shows the way into the ad test panel (a button of the settings dialog)
// only while the debug setting "AdTestPanel" is 1. It sits on the dialog and checks each time
// the dialog opens.
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class AdTestPanelGate : public ScriptComponent {
public:
    /// The object shown only with the debug setting on.
    Ref<SceneObject> entry;
    /// The debug setting (int; 1 shows the entry).
    std::string settingKey = "AdTestPanel";

    void onEnable() override;
    static void reflect(TypeBuilder<AdTestPanelGate>& t);
};

}  // namespace heist
