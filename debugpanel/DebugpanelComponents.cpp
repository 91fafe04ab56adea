/*
 * Adds the debug panel's two component types to the global type registry, each under a string
 * equal to its class name.
 */
#include "debugpanel/DebugpanelComponents.h"

#include "debugpanel/CrashReportTestPanel.h"
#include "debugpanel/DebugSettingGate.h"
#include "platform/core/Registry.h"

namespace heist {

void registerDebugpanelComponents() {
    auto& r = TypeRegistry::global();
    r.add<CrashReportTestPanel>("CrashReportTestPanel");
    r.add<DebugSettingGate>("DebugSettingGate");
}

}  // namespace heist
