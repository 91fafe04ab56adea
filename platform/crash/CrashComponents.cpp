/*
 * Makes CrashNotice known to the global type registry under the string "CrashNotice".
 */
#include "platform/crash/CrashComponents.h"

#include "platform/core/Registry.h"
#include "platform/crash/CrashNotice.h"

namespace heist {

void registerCrashComponents() {
    TypeRegistry::global().add<CrashNotice>("CrashNotice");
}

}  // namespace heist
