/*
 * Turns a request for an interstitial into a reachability check, a connectivity probe and then one
 * attempt to show an ad. The explicit call and the enable hook meet in probe(), whose callback
 * runs interstitialAttempt(). Asking the AppLovin adapter for a ready ad also starts a load when
 * there is none, so a request that shows nothing can still prepare a later one.
 */
#include "ads/AdsCaller.h"

#include <exception>

#include "ads/AdsManager_QT.h"
#include "ads/AdsSupport.h"
#include "ads/ApplovinAds.h"
#include "ads/CheckInternetConnectivity.h"
#include "ads/IntitializeAdmob.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace heist {

void AdsCaller::probe() {
    CheckInternetConnectivity* p = CheckInternetConnectivity::live();
    if (!p) {
        Log::error("Ads: no connectivity probe; the interstitial request is dropped");
        return;
    }
    // The answer can arrive after this component is gone, so the callback holds a Ref and makes no
    // attempt once it stops resolving.
    Ref<AdsCaller> self(this);
    // InternetResponce: whatever the probe answered, make the attempt.
    p->CheckInternetConnection([self](bool, const ProbePing&) {
        if (AdsCaller* c = self.get()) c->interstitialAttempt();
    });
}

void AdsCaller::CallingAdsThroughAssignIds(Adspref, bool) {
    if (deviceReachable(engine())) probe();
}

void AdsCaller::onEnable() {
    if (isSplash) return;
    try {
        AdsManager_QT* f = AdsManager_QT::instance.get();
        if (f && f->wantToSkipFirstAd) return;
        if (!deviceReachable(engine())) return;
        probe();
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
}

void AdsCaller::interstitialAttempt() {
    try {
        IntitializeAdmob* admob = IntitializeAdmob::_instance.get();
        // The return after each show keeps one request from showing two ads.
        if (admob && admob->HasAdmobInterstialAvaible()) {
            admob->ShowAdmobInterstialAd();
            return;
        }
        ApplovinAds* applovin = ApplovinAds::instance.get();
        if (applovin && applovin->HasAdmobInterstialAvaible()) {
            applovin->ShowInterstitial();
            return;
        }
        Log::info("Ads: no interstitial is ready; nothing is shown");
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
}

void AdsCaller::reflect(TypeBuilder<AdsCaller>& t) {
    t.field("AdsType", &AdsCaller::AdsType).field("isSplash", &AdsCaller::isSplash);
}

}  // namespace heist
