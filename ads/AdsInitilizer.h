#pragma once
// AdsInitilizer: starts the AdMob adapter's initialisation once the network is reachable:
// one second of real time after CallAdsNow, then every 31 seconds while offline. Bound to the
// privacy-consent hook, so nothing starts before the player has accepted the policy.
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class AdsInitilizer : public ScriptComponent {
public:
    static inline Ref<AdsInitilizer> instance;

    void onFirstFrame() override;
    void CallAdsNow();

    static void reflect(TypeBuilder<AdsInitilizer>& t);

private:
    Routine startWhenReachable();
};

}  // namespace heist
