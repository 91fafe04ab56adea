#pragma once
// AdSdk: the ad networks' client side as an engine service. It holds one AdClient per
// network role, the tracker and the presenter, and it is where the background work comes
// back to the game: at the start of each frame it runs what the workers finished, and after
// the frame's updates it advances what is on screen. Nothing of the ad work ever runs game
// code off the main loop.
//
// The house-ad catalogue is the content folder's ads/ directory: VAST documents and their
// creatives, read as files; it is also the only place files may be read from.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/adsdk/AdAddress.h"
#include "platform/adsdk/AdResolver.h"
#include "platform/core/Services.h"

namespace heist {

class Engine;
class AdClient;
class AdPresenter;
class AdTracker;

struct AdSdkOptions {
    /// The game's content folder; its ads/ folder is the house-ad catalogue.
    std::string contentDir;
    /// Where video sound tracks are kept as WAV files; empty: videos play silent.
    std::string soundDir;
    ResolveLimits limits;
    double trackingTimeout = 5;  ///< real seconds per tracking request
    /// Largest size video pictures are decoded at (larger videos are scaled down), pixels.
    int maxVideoWidth = 1280, maxVideoHeight = 720;
};

/// What the service, its clients and their ads share; it outlives whichever goes first.
struct AdSdkCore {
    AdSdkOptions options;
    AddressPolicy policy;
    Engine* engine = nullptr;          ///< main loop only; null once the service is gone
    AdPresenter* presenter = nullptr;  ///< main loop only
    AdTracker* tracker = nullptr;      ///< main loop only

    /// A place in the order results are run in; take it on the main loop when a job is handed
    /// to a worker, and post the job's result with it.
    std::uint64_t ticket() { return next_++; }
    /// Runs `fn` on the main loop at the start of the next frame. Any thread. Results taken
    /// together run in ticket order (a post without one is placed as it arrives), so workers
    /// finishing in another order on another machine change nothing.
    void post(std::function<void()> fn);
    void post(std::uint64_t ticket, std::function<void()> fn);
    std::vector<std::function<void()>> take();

private:
    std::mutex mutex_;
    std::atomic<std::uint64_t> next_{1};
    std::vector<std::pair<std::uint64_t, std::function<void()>>> done_;
};

class AdSdk final : public EngineService {
public:
    AdSdk(Engine& engine, AdSdkOptions options);
    ~AdSdk() override;
    AdSdk(const AdSdk&) = delete;
    AdSdk& operator=(const AdSdk&) = delete;

    /// Installs the service (or returns the one installed).
    static AdSdk& install(Engine& engine, AdSdkOptions options);
    static AdSdk* of(Engine& engine);

    /// The client of a network role ("AdMob", "AppLovin"), made on first use.
    std::shared_ptr<AdClient> client(const std::string& network);
    std::shared_ptr<AdClient> findClient(const std::string& network) const;

    void beginFrame() override;
    void endUpdate() override;

    /// Blocks until every load, decode and tracking request started so far has finished; their
    /// results arrive at the start of the next frame (tests and tools).
    void waitForWorkers();

    AdPresenter& presenter() { return *presenter_; }
    AdTracker& tracker() { return *tracker_; }
    const AdSdkOptions& options() const { return core_->options; }
    const AddressPolicy& policy() const { return core_->policy; }
    /// The catalogue folder's file address.
    std::string catalogueAddress() const;

private:
    Engine& engine_;
    std::shared_ptr<AdSdkCore> core_;
    std::unique_ptr<AdTracker> tracker_;
    std::unique_ptr<AdPresenter> presenter_;
    std::map<std::string, std::shared_ptr<AdClient>> clients_;
};

}  // namespace heist
