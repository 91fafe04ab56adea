/*
 * Passes the ShowLogs field once to the log's global switch.
 */
#include "frontend/DisableLogs.h"

#include "platform/core/Log.h"

namespace heist {

void DisableLogs::onFirstFrame() {
    Log::setEnabled(ShowLogs);
}

void DisableLogs::reflect(TypeBuilder<DisableLogs>& t) {
    t.field("ShowLogs", &DisableLogs::ShowLogs);
}

}  // namespace heist
