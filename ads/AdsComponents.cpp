/*
 * Adds the advertising component types to the global type registry, each under a text equal to its
 * class name. The registration has to run before anything looks one of these types up by name.
 */
#include "ads/AdsComponents.h"

#include "ads/AdsCaller.h"
#include "ads/AdsInitilizer.h"
#include "ads/AdsManager_QT.h"
#include "ads/AdsRelay.h"
#include "ads/ApplovinAds.h"
#include "ads/CheckInternetConnectivity.h"
#include "ads/InternetChecker.h"
#include "ads/IntitializeAdmob.h"
#include "ads/NativeBanner.h"
#include "ads/RewardVideoAdCaller.h"
#include "ads/RewardedInterstitial.h"
#include "ads/RewardedInterstitialAdCaller.h"
#include "ads/TestAdCalls.h"
#include "ads/WatchRewardedVideoAd.h"
#include "platform/core/Registry.h"

namespace heist {

// The compiler does not compare the texts with the classes, odd spellings included. Renaming a
// class therefore leaves its registered name as it was, and a new component type needs its own
// line here.
void registerAdsComponents() {
    TypeRegistry& r = TypeRegistry::global();
    r.add<AdsManager_QT>("AdsManager_QT");
    r.add<IntitializeAdmob>("IntitializeAdmob");
    r.add<ApplovinAds>("ApplovinAds");
    r.add<AdsCaller>("AdsCaller");
    r.add<CheckInternetConnectivity>("CheckInternetConnectivity");
    r.add<InternetChecker>("InternetChecker");
    r.add<AdsInitilizer>("AdsInitilizer");
    r.add<WatchRewardedVideoAd>("WatchRewardedVideoAd");
    r.add<RewardedInterstitial>("RewardedInterstitial");
    r.add<RewardVideoAdCaller>("RewardVideoAdCaller");
    r.add<RewardedInterstitialAdCaller>("RewardedInterstitialAdCaller");
    r.add<NativeBanner>("NativeBanner");
    r.add<TestAdCalls>("TestAdCalls");
    r.add<AdsRelay>("AdsRelay");
}

}  // namespace heist
