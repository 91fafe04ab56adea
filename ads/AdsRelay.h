#pragma once
// AdsRelay: lets a scene's buttons and hooks reach the long-lived ad components, which live
// among the start-up objects (bootstrap.yaml) where a scene file's paths do not reach. Each
// operation forwards to the running component; a missing one is logged.
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class AdsRelay : public ScriptComponent {
public:
    /// AdsInitilizer.CallAdsNow: the ad start-up (bound to the consent hook).
    void CallAdsNow();
    /// The facade's rate-the-app counter.
    void RateUs();
    /// The facade's banner operations.
    void ShowBanner();
    void HideBanner();
    void ShowMyBanner();

    static void reflect(TypeBuilder<AdsRelay>& t);
};

}  // namespace heist
