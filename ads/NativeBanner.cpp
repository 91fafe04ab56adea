/*
 * Ties the shared big banner to a panel's enabling and disabling. On enabling, a routine waits
 * until the facade exists and the AdMob adapter is initialised, then destroys or requests the
 * banner as OnActive says; on disabling, OnDeactive decides whether it is destroyed. The ad lives
 * in the adapter's single slot, so a request from one panel replaces the banner of another.
 */
#include "ads/NativeBanner.h"

#include <exception>

#include "ads/AdsManager_QT.h"
#include "ads/IntitializeAdmob.h"
#include "platform/adsdk/SystemPrompts.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace heist {

void NativeBanner::onEnable() {
    startRoutine(waitForAdmob(), "waitForAdmob");
}

Routine NativeBanner::waitForAdmob() {
    co_await waitUntil([this] { return checkMe(); });
    if (OnActive == BigBanner::Hide)
        DestroyAd();
    else
        RequestBanner();
}

void NativeBanner::onDisable() {
    // Acts at once, without the wait used on enabling, because DestroyAd copes with a missing
    // adapter and an empty slot.
    if (OnDeactive == BigBanner::Hide) DestroyAd();
}

bool NativeBanner::checkMe() {
    IntitializeAdmob* a = IntitializeAdmob::_instance.get();
    return AdsManager_QT::instance.get() && a && a->IsInitialized;
}

void NativeBanner::RequestBanner() {
    IntitializeAdmob* admob = IntitializeAdmob::_instance.get();
    // Checked again although waitForAdmob has already waited, because the reflected op can call
    // this at any time.
    if (!admob || !admob->IsInitialized || !admob->client()) {
        showToast(engine(), "not initilized ");
        return;
    }
    try {
        AdsManager_QT* f = AdsManager_QT::instance.get();
        if (!f) throw std::runtime_error("no ad facade");
        // A reference, so the assignment below changes the adapter's own slot and every panel sees
        // the new ad.
        std::shared_ptr<Ad>& slot = admob->bigBannerSlot();
        if (slot) slot->destroy();  // a banner left by an earlier panel is released first
        slot = admob->client()->createAd(AdFormat::MediumRectangle, f->admobBigBanner);
        slot->setLayout(adPosition, 300, 250);
        // The handlers capture nothing, so they can still run after this panel is gone.
        slot->events.loaded = [] { Log::info("HandleOnBigBannerAdLoaded event received"); };
        slot->events.failedToLoad = [](const AdError& e) {
            Log::info("HandleOnBigBannerAdFailedToLoad event received with message: " +
                      e.describe());
        };
        slot->events.opened = [] { Log::info("HandleOnBigBannerAdOpened event received"); };
        slot->events.closed = [] { Log::info("HandleOnBigBannerAdClosed event received"); };
        slot->load();
        // Show has to be called here, since the loaded handler only logs and would not bring the
        // banner up later.
        slot->show();
    } catch (const std::exception& e) {
        Log::error(std::string("Exception in requestion banner with msseage ") + e.what());
    }
}

void NativeBanner::DestroyAd() {
    IntitializeAdmob* admob = IntitializeAdmob::_instance.get();
    if (!admob) return;
    std::shared_ptr<Ad>& slot = admob->bigBannerSlot();
    // This removes whatever banner is in the slot, even one requested by another panel. Emptying
    // the slot makes a second call do nothing.
    if (slot) slot->destroy();
    slot.reset();
}

void NativeBanner::HandleOnBigBannerAdLoaded() {
    Log::info("HandleOnBigBannerAdLoaded event received");
}
void NativeBanner::HandleOnBigBannerAdFailedToLoad(const AdError& e) {
    Log::info("HandleOnBigBannerAdFailedToLoad event received with message: " + e.describe());
}
void NativeBanner::HandleOnBigBannerAdOpened() {
    Log::info("HandleOnBigBannerAdOpened event received");
}
void NativeBanner::HandleOnBigBannerAdClosed() {
    Log::info("HandleOnBigBannerAdClosed event received");
}

void NativeBanner::reflect(TypeBuilder<NativeBanner>& t) {
    t.field("adPosition", &NativeBanner::adPosition)
        .field("OnActive", &NativeBanner::OnActive)
        .field("OnDeactive", &NativeBanner::OnDeactive)
        .field("width", &NativeBanner::width)
        .field("height", &NativeBanner::height)
        .op("RequestBanner", &NativeBanner::RequestBanner)
        .op("DestroyAd", &NativeBanner::DestroyAd)
        .op("HandleOnBigBannerAdLoaded", &NativeBanner::HandleOnBigBannerAdLoaded)
        .op("HandleOnBigBannerAdOpened", &NativeBanner::HandleOnBigBannerAdOpened)
        .op("HandleOnBigBannerAdClosed", &NativeBanner::HandleOnBigBannerAdClosed);
}

}  // namespace heist
