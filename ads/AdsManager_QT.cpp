#include "ads/AdsManager_QT.h"

#include <chrono>
#include <exception>

#include "platform/analytics_sdk/AnalyticsSdk.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace heist {

namespace {
bool gMissingReported = false;
constexpr int kNeverSleep = -1;
}  // namespace

const std::vector<std::pair<std::string_view, Adspref>>& EnumNames<Adspref>::names() {
    static const std::vector<std::pair<std::string_view, Adspref>> n = {
        {"Menu", Adspref::Menu},
        {"Selection", Adspref::Selection},
        {"GameEnd", Adspref::GameEnd},
        {"GamePause", Adspref::GamePause},
        {"JustStatic", Adspref::JustStatic}};
    return n;
}

std::string_view adsprefName(Adspref p) {
    for (const auto& [name, v] : EnumNames<Adspref>::names())
        if (v == p) return name;
    return "unknown";
}

AdsManager_QT* AdsManager_QT::live(std::string_view caller) {
    if (AdsManager_QT* a = instance.get()) return a;
    if (!gMissingReported) {
        gMissingReported = true;
        Log::error("ads: no ad facade; " + std::string(caller) +
                   " and later ad requests are skipped");
    }
    return nullptr;
}

void AdsManager_QT::onCreate() {
    instance = Ref<AdsManager_QT>(this);
    gMissingReported = false;
    try {
        engine().device().setSleepTimeout(kNeverSleep);
        engine().keepAcrossLoads(&object());
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
}

void AdsManager_QT::onFirstFrame() {
    startRoutine(analyticsReadiness(), "analyticsReadiness");
}

Routine AdsManager_QT::analyticsReadiness() {
    std::shared_future<DependencyStatus> check = AnalyticsSdk::instance().checkDependenciesAsync();
    // The check completes on another thread; its result is read here, on the main loop.
    while (check.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        co_await nextFrame();
    DependencyStatus status = check.get();
    if (status == DependencyStatus::Available) {
        Log::error("Analytics: the analytics service is ready");
    } else {
        Log::error("Analytics: the analytics service cannot be used");
        Log::error("Analytics: could not resolve all dependencies: " +
                   std::string(dependencyStatusName(status)));
    }
}

void AdsManager_QT::CallInterstitialAd(Adspref adspref, bool /*oneToOne*/) {
    ++interstitialRequests_;
    Log::info("Ads: interstitial requested at placement " + std::string(adsprefName(adspref)));
}

void AdsManager_QT::SendAnalytics(const std::string& eventName) {
    AnalyticsSdk::instance().logEvent(eventName);
}

void AdsManager_QT::SendAnalytics(const std::string&, const std::string&, const std::string&) {}

void AdsManager_QT::LevelStart(const std::string& LevelName, const std::string& LevelNum) {
    AnalyticsSdk::instance().logEvent(LevelName + ":" + LevelNum + ":Started");
}

void AdsManager_QT::LevelComplete(const std::string& LevelName, float /*timeInLevel*/,
                                  const std::string& LevelNum) {
    AnalyticsSdk::instance().logEvent(LevelName + ":" + LevelNum + ":Completed");
}

void AdsManager_QT::LevelFail(const std::string& LevelName, const std::string& FailReason,
                              const std::string& LevelNum) {
    AnalyticsSdk::instance().logEvent(LevelName + ":" + LevelNum + ":Failed:" + FailReason);
}

void AdsManager_QT::reflect(TypeBuilder<AdsManager_QT>& t) {
    t.op("SendAnalytics",
         static_cast<void (AdsManager_QT::*)(const std::string&)>(&AdsManager_QT::SendAnalytics));
}

}  // namespace heist
