#pragma once
// DebugSettingGate: shows `target` only while the setting `key` holds a non-zero int (for
// debug panels a player never sees: `heist settings set DebugPanel int 1` turns it on).
// Checked each time this component starts running, e.g. each time its dialog opens.
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class DebugSettingGate : public ScriptComponent {
public:
    std::string key = "DebugPanel";
    Ref<SceneObject> target;

    void onEnable() override;
    static void reflect(TypeBuilder<DebugSettingGate>& t);
};

}  // namespace heist
