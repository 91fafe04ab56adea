/*
 * Puts two analytics component classes into the global type registry, each under a string equal to
 * its class name.
 */
#include "analytics/AnalyticsComponents.h"

#include "analytics/SendAnalyticsDetails.h"
#include "analytics/analytics.h"
#include "platform/core/Registry.h"

namespace heist {

void registerAnalyticsComponents() {
    auto& r = TypeRegistry::global();
    r.add<analytics>("analytics");
    r.add<SendAnalyticsDetails>("SendAnalyticsDetails");
}

}  // namespace heist
