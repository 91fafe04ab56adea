/*
 * Passes operations on to the running ad components and keeps no state of its own. The facade
 * operations go through AdsManager_QT::live(), which logs a miss once under the text given here;
 * CallAdsNow() searches by type and logs each miss.
 */
#include "ads/AdsRelay.h"

#include "ads/AdsInitilizer.h"
#include "ads/AdsManager_QT.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace heist {

// AdsInitilizer::instance is not enough here, because it is set only in that component's
// onFirstFrame().
void AdsRelay::CallAdsNow() {
    // Found by type: the consent hook can fire before the start-up objects' first frame.
    if (AdsInitilizer* a = engine().findComponent<AdsInitilizer>())
        a->CallAdsNow();
    else
        Log::error("Ads: no AdsInitilizer; the ad start-up does not run");
}

void AdsRelay::RateUs() {
    // The text only names the caller in the log, so keep it in step with the method name.
    if (AdsManager_QT* f = AdsManager_QT::live("AdsRelay.RateUs")) f->RateUs();
}

void AdsRelay::ShowBanner() {
    if (AdsManager_QT* f = AdsManager_QT::live("AdsRelay.ShowBanner")) f->ShowBanner();
}

void AdsRelay::HideBanner() {
    if (AdsManager_QT* f = AdsManager_QT::live("AdsRelay.HideBanner")) f->HideBanner();
}

void AdsRelay::ShowMyBanner() {
    if (AdsManager_QT* f = AdsManager_QT::live("AdsRelay.ShowMyBanner")) f->ShowMyBanner();
}

void AdsRelay::reflect(TypeBuilder<AdsRelay>& t) {
    t.op("CallAdsNow", &AdsRelay::CallAdsNow)
        .op("RateUs", &AdsRelay::RateUs)
        .op("ShowBanner", &AdsRelay::ShowBanner)
        .op("HideBanner", &AdsRelay::HideBanner)
        .op("ShowMyBanner", &AdsRelay::ShowMyBanner);
}

}  // namespace heist
