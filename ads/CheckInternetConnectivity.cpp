#include "ads/CheckInternetConnectivity.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Connectivity.h"
#include "platform/device/Ping.h"

namespace heist {

namespace {
/// A ping for runs without the connectivity service: it never ends.
class SilentPing final : public Ping {
public:
    explicit SilentPing(std::string t) : target_(std::move(t)) {}
    bool isDone() override { return false; }
    int time() const override { return -1; }
    double timeMs() const override { return -1; }
    const std::string& target() const override { return target_; }

private:
    std::string target_;
};
}  // namespace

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

Routine CheckInternetConnectivity::probeRoutine() {
    WaitReal step = waitReal(0.05);
    if (Connectivity* c = Connectivity::of(engine()))
        ping_ = c->ping(target);
    else
        ping_ = std::make_unique<SilentPing>(target);
    while (!ping_->isDone() && tempTime < timeOut) {
        tempTime += engine().time().delta;
        co_await step;
    }
    PingFinished();
}

void CheckInternetConnectivity::PingFinished() {
    bool passed = tempTime < timeOut && ping_ && ping_->isDone() && ping_->time() < kPassBelowMs;
    busy_ = false;
    tempTime = 0;
    Answer a = std::move(answer_);
    answer_ = nullptr;
    std::unique_ptr<Ping> p = std::move(ping_);
    if (a) a(passed, p.get());
}

void CheckInternetConnectivity::reflect(TypeBuilder<CheckInternetConnectivity>& t) {
    t.field("timeOut", &CheckInternetConnectivity::timeOut)
        .field("target", &CheckInternetConnectivity::target);
}

}  // namespace heist
