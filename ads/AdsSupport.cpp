/*
 * Gives the ad components one shared way to read reachability and consent, fetch a configured ad
 * client and send a message to an object that may be gone.
 */
#include "ads/AdsSupport.h"

#include "ads/AdsManager_QT.h"
#include "platform/adsdk/AdClient.h"
#include "platform/adsdk/AdSdk.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#ifdef HEIST_ADS_CONNECTIVITY
#include "platform/device/Connectivity.h"
#endif
#include "progress/SavedKeys.h"

namespace heist {

namespace {
bool gNoSdkReported = false;
}

bool deviceReachable(Engine& engine) {
#ifdef HEIST_ADS_CONNECTIVITY
    // The build flag chooses the source of the answer; both branches apply the same test.
    return Connectivity::reachabilityOf(engine) != Reachability::NotReachable;
#else
    return engine.device().reachability() != Reachability::NotReachable;
#endif
}

bool consentGiven(Engine& engine) {
    return engine.settings().getInt(keys::PrivacyPolicy, 0) == 1;
}

std::shared_ptr<AdClient> adClient(Engine& engine, const std::string& network) {
    AdSdk* sdk = AdSdk::of(engine);
    if (!sdk) {
        if (!gNoSdkReported) {
            gNoSdkReported = true;
            Log::error("Ads: this run has no ad SDK; no ad is requested");
        }
        return nullptr;
    }
    std::shared_ptr<AdClient> c = sdk->client(network);
    // Without a facade the client's server address is left untouched. A network name other than
    // "AppLovin" gets the AdMob server.
    if (AdsManager_QT* f = AdsManager_QT::instance.get())
        c->setServerAddress(network == "AppLovin" ? f->applovinAdServer : f->admobAdServer);
    // Passed on at each call, so consent given after an earlier fetch reaches the client at the
    // next one.
    c->setConsent(consentGiven(engine));
    return c;
}

void sendTo(SceneObject* target, const char* op) {
    if (target && !target->destroyed()) target->sendMessage(op);
}

}  // namespace heist
