#pragma once
// DisableLogs: switches the debug log on or off for the whole run, on its first frame.
// Engine traces (the headless stand-in for screen and speakers) are not affected.
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class DisableLogs : public ScriptComponent {
public:
    bool ShowLogs = true;

    void onFirstFrame() override;
    static void reflect(TypeBuilder<DisableLogs>& t);
};

}  // namespace heist
