/*
 * Makes the coin ledger known to the global type registry by name.
 */
#include "progress/ProgressComponents.h"

#include "platform/core/Registry.h"
#include "progress/StoreScriptHandler.h"

namespace heist {

void registerProgressComponents() {
    TypeRegistry::global().add<StoreScriptHandler>("StoreScriptHandler");
}

}  // namespace heist
