#include "ads/CheckInternetConnectivity.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#ifdef HEIST_ADS_CONNECTIVITY
#include "platform/device/Connectivity.h"
#include "platform/device/Ping.h"
#endif

namespace heist {

/// The platform's ping. Without the device layer (a build that leaves it out) no ping is ever
/// answered, so every probe ends by its time-out.
struct CheckInternetConnectivity::Pinging {
#ifdef HEIST_ADS_CONNECTIVITY
    std::unique_ptr<Ping> ping;
#endif
};

void CheckInternetConnectivity::onCreate() {
    if (!_instance.get()) _instance = Ref<CheckInternetConnectivity>(this);
}

void CheckInternetConnectivity::onDisable() {
    // Its routine ends with the object; a probe left busy would drop every later request.
    if (busy_) {
        Log::info("Ads: the connectivity probe was switched off mid-probe; its answer is dropped");
        busy_ = false;
        tempTime = 0;
        answer_ = nullptr;
        ping_.reset();
    }
}

void CheckInternetConnectivity::CheckInternetConnection(Answer action) {
    if (busy_) return;
    busy_ = true;
    answer_ = std::move(action);
    routine_ = startRoutine(probeRoutine(), "probe");
}

bool CheckInternetConnectivity::pingDone() {
#ifdef HEIST_ADS_CONNECTIVITY
    if (ping_ && ping_->ping && ping_->ping->isDone()) {
        last_.done = true;
        last_.time = ping_->ping->time();
        return true;
    }
#endif
    return false;
}

Routine CheckInternetConnectivity::probeRoutine() {
    WaitReal step = waitReal(0.05);
    ping_ = std::make_shared<Pinging>();
    last_ = ProbePing{target, false, -1};
#ifdef HEIST_ADS_CONNECTIVITY
    if (Connectivity* c = Connectivity::of(engine())) ping_->ping = c->ping(target);
#endif
    while (!pingDone() && tempTime < timeOut) {
        tempTime += engine().time().delta;
        co_await step;
    }
    PingFinished();
}

void CheckInternetConnectivity::PingFinished() {
    bool passed = tempTime < timeOut && last_.done && last_.time < kPassBelowMs;
    busy_ = false;
    tempTime = 0;
    Answer a = std::move(answer_);
    answer_ = nullptr;
    ping_.reset();
    if (a) a(passed, last_);
}

void CheckInternetConnectivity::reflect(TypeBuilder<CheckInternetConnectivity>& t) {
    t.field("timeOut", &CheckInternetConnectivity::timeOut)
        .field("target", &CheckInternetConnectivity::target);
}

}  // namespace heist
