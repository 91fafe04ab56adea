/*
 * Waits in a routine until the device is reachable, then asks the AdMob adapter once to start its
 * ads.
 */
#include "ads/AdsInitilizer.h"

#include "ads/AdsSupport.h"
#include "ads/IntitializeAdmob.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace heist {

void AdsInitilizer::onFirstFrame() {
    instance = Ref<AdsInitilizer>(this);
}

void AdsInitilizer::CallAdsNow() {
    startRoutine(startWhenReachable(), "CallAdsNow");
}

Routine AdsInitilizer::startWhenReachable() {
    for (;;) {
        co_await waitReal(1.0);
        if (deviceReachable(engine())) {
            if (IntitializeAdmob* a = IntitializeAdmob::_instance.get())
                a->CallAds();
            else
                Log::error("Ads: no AdMob adapter to start");
            co_return;
        }
        // Together with the second at the top of the loop, this puts the checks at about 1, 32 and
        // 63 seconds while offline.
        co_await waitReal(30.0);
    }
}

void AdsInitilizer::reflect(TypeBuilder<AdsInitilizer>& t) {
    t.op("CallAdsNow", &AdsInitilizer::CallAdsNow);
}

}  // namespace heist
