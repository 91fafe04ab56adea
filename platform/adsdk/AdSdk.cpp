/*
 * Brings finished background work back to the main loop and owns the clients, tracker and
 * presenter that share one core. Other threads only append callbacks to the core's locked queue;
 * beginFrame() empties it and runs them, and endUpdate() then advances the presenter. The core is
 * held by shared pointer because it may outlive the service, so its raw pointers are cleared first
 * on shutdown.
 */
#include "platform/adsdk/AdSdk.h"

#include <algorithm>
#include <filesystem>

#include "platform/adsdk/AdClient.h"
#include "platform/adsdk/AdFetcher.h"
#include "platform/adsdk/AdPresenter.h"
#include "platform/adsdk/AdTracker.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace heist {

// Takes its ticket at the moment of posting, so it sorts after jobs whose tickets were drawn
// earlier.
void AdSdkCore::post(std::function<void()> fn) {
    post(ticket(), std::move(fn));
}

void AdSdkCore::post(std::uint64_t ticket, std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    done_.emplace_back(ticket, std::move(fn));
}

// Swapping the queue out keeps the lock short; sorting happens outside it. Order holds only within
// one batch: if ticket 5 is taken now and ticket 3 arrives later, 3 runs a frame after 5.
std::vector<std::function<void()>> AdSdkCore::take() {
    std::vector<std::pair<std::uint64_t, std::function<void()>>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(done_);
    }
    std::stable_sort(batch.begin(), batch.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::function<void()>> out;
    out.reserve(batch.size());
    for (auto& [t, fn] : batch) out.push_back(std::move(fn));
    return out;
}

AdSdk::AdSdk(Engine& engine, AdSdkOptions options) : engine_(engine) {
    initCurlOnce();
    core_ = std::make_shared<AdSdkCore>();
    std::string catalogue =
        options.contentDir.empty()
            ? std::string()
            : (std::filesystem::path(options.contentDir) / "ads").lexically_normal().string();
    // The catalogue path was built above because the options are moved away on the next line.
    core_->policy = AddressPolicy(catalogue);
    core_->options = std::move(options);
    core_->engine = &engine;
    // A weak pointer keeps the tracker's callback from holding the core alive; once the core is
    // gone, results are dropped.
    std::weak_ptr<AdSdkCore> weak = core_;
    tracker_ = std::make_unique<AdTracker>(core_->policy, core_->options.trackingTimeout,
                                           [weak](std::function<void()> fn) {
                                               if (auto c = weak.lock()) c->post(std::move(fn));
                                           });
    presenter_ = std::make_unique<AdPresenter>(engine, *core_);
    core_->tracker = tracker_.get();
    core_->presenter = presenter_.get();
}

AdSdk::~AdSdk() {
    core_->engine = nullptr;
    core_->presenter = nullptr;
    core_->tracker = nullptr;
    clients_.clear();  // joins the clients' workers
    presenter_.reset();
    tracker_.reset();
    core_->take();  // results nobody will read
}

AdSdk& AdSdk::install(Engine& engine, AdSdkOptions options) {
    // With a service already installed, the options passed in are ignored.
    if (AdSdk* s = engine.service<AdSdk>()) return *s;
    return engine.addService<AdSdk>(std::make_unique<AdSdk>(engine, std::move(options)));
}

AdSdk* AdSdk::of(Engine& engine) {
    return engine.service<AdSdk>();
}

std::shared_ptr<AdClient> AdSdk::client(const std::string& network) {
    auto& c = clients_[network];
    if (!c) c = std::make_shared<AdClient>(core_, network);
    return c;
}

std::shared_ptr<AdClient> AdSdk::findClient(const std::string& network) const {
    auto it = clients_.find(network);
    return it == clients_.end() ? nullptr : it->second;
}

void AdSdk::beginFrame() {
    // Work finished in the background reaches the game here, in the order it finished; what
    // these callbacks start in turn comes back on a later frame.
    for (auto& [name, c] : clients_) c->pump();
    // The batch is already detached and the lock released, so a callback may post again without
    // blocking itself.
    for (auto& fn : core_->take()) {
        try {
            // Caught one by one, so a callback that throws does not cost the others their turn.
            fn();
        } catch (const std::exception& e) {
            Log::error(std::string("Ads: ") + e.what());
        }
    }
}

void AdSdk::endUpdate() {
    presenter_->update();
}

void AdSdk::waitForWorkers() {
    for (auto& [name, c] : clients_) c->waitIdle();
    tracker_->waitIdle();
}

std::string AdSdk::catalogueAddress() const {
    return core_->policy.catalogueRoot().empty() ? std::string()
                                                 : fileAddress(core_->policy.catalogueRoot());
}

}  // namespace heist
