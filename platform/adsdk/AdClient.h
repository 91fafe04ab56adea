#pragma once
// AdClient: the ad network's client as a game sees it, one instance per network role. It is
// initialised once, takes a request configuration (child-directed treatment, consent), and
// makes Ad objects for the network's units. Each Ad loads from the network's ad server (a
// VAST server over http or https, or the house-ad catalogue on disk), reports whether it is
// loaded, shows and, for banners, hides; its events come back on the main loop only.
//
// A request is a GET of the ad-server address, its VAST macros expanded, with these query
// parameters: unit (the unit identifier), placement (the format name), child_directed (1 or
// 0), consent (1 or 0), sw and sh (screen pixels) and cb (a cache buster). When the address
// names a folder of the catalogue, the answer is the folder's "<format>.xml" (interstitial,
// rewarded, rewarded_interstitial, banner, mrec).
//
// Nothing is requested before initialisation completes, before consent is given or while the
// device is offline: such a load fails at once (NOT_INITIALIZED, NO_CONSENT, NETWORK_ERROR)
// without a packet sent or a file read. A load of an ad whose last load failed less than
// kRetryFloor seconds (real time) ago waits out the rest of that second, so a caller that
// retries on every failure cannot turn the client into a loop of one request a frame.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/adsdk/AdResolver.h"
#include "platform/adsdk/AdTypes.h"
#include "platform/adsdk/AdWorker.h"

namespace heist {

struct AdSdkCore;
class AdClient;

/// Counters of one format of one client, for the test panel and the logs.
struct AdFormatStats {
    int requests = 0;
    int fills = 0;
    int failures = 0;
    double lastLatencyMs = -1;  ///< of the last answered request
    std::string lastError;      ///< "NO_FILL: ..." of the last failure; empty after a fill
    std::string lastAd;         ///< title of the last ad filled
};

class Ad : public std::enable_shared_from_this<Ad> {
public:
    enum class State { Idle, Loading, Loaded, Failed, Showing, Used, Destroyed };

    /// Set by the holder; each runs on the main loop.
    AdEvents events;

    AdFormat format() const { return format_; }
    const std::string& unitId() const { return unit_; }
    const std::string& network() const { return network_; }
    State state() const { return state_; }
    /// Loaded and not yet shown (full screen) or loaded (banners).
    bool isLoaded() const;
    bool isLoading() const { return state_ == State::Loading; }
    bool destroyed() const { return state_ == State::Destroyed; }
    /// The loaded ad, or null.
    const std::shared_ptr<const ResolvedAd>& content() const { return content_; }
    const AdError& lastError() const { return lastError_; }

    /// Starts a new request; whatever the ad held goes. The answer comes as `loaded` or
    /// `failedToLoad`.
    void load();
    /// Full screen: takes the screen with the loaded ad (`failedToShow` when none is loaded or
    /// another ad has the screen). Banners: shown from now on, as soon as one has loaded.
    void show();
    /// Banners: kept off screen until shown again.
    void hide();
    /// Takes the ad off screen for good; it reports nothing more.
    void destroy();

    /// Banners: where it sits and its size in canvas pixels (1280 x 720 reference; width 0:
    /// the full width).
    void setLayout(AdPosition position, int width, int height);
    AdPosition position() const { return position_; }
    int width() const { return width_; }
    int height() const { return height_; }
    /// Banners: shown when loaded (true until hide()).
    bool wantsVisible() const { return visible_; }

    /// Runs `fn` on the main loop at the start of the next frame, unless the ad is destroyed
    /// by then.
    void later(std::function<void(Ad&)> fn);

private:
    friend class AdClient;
    friend class AdPresenter;
    struct Private {};

public:
    Ad(Private, std::weak_ptr<AdClient> client, std::string network, AdFormat format,
       std::string unit);

private:
    std::weak_ptr<AdClient> client_;
    std::string network_;
    AdFormat format_;
    std::string unit_;
    State state_ = State::Idle;
    std::uint64_t generation_ = 0;
    std::shared_ptr<const ResolvedAd> content_;
    AdError lastError_;
    AdPosition position_ = AdPosition::Top;
    int width_ = 320, height_ = 50;
    bool visible_ = true;
    double failedAt_ = -1e9;  // real time of the last failed load
};

class AdClient : public std::enable_shared_from_this<AdClient> {
public:
    /// Real seconds between a failed load of an ad and its next request.
    static constexpr double kRetryFloor = 1.0;

    AdClient(std::shared_ptr<AdSdkCore> core, std::string network);
    ~AdClient();
    AdClient(const AdClient&) = delete;
    AdClient& operator=(const AdClient&) = delete;

    const std::string& network() const { return network_; }
    /// The ad server: empty for the house-ad catalogue; a web address; or a file or folder
    /// path (relative paths are taken under the content folder).
    void setServerAddress(std::string address) { server_ = std::move(address); }
    const std::string& serverAddress() const { return server_; }

    /// Completes on the next frame (`done` runs then); later calls only call back.
    void initialize(std::function<void()> done);
    bool initialized() const { return initialized_; }

    /// Request configuration, sent with every request from now on.
    void setChildDirected(bool on) { childDirected_ = on; }
    bool childDirected() const { return childDirected_; }
    void setConsent(bool given) { consent_ = given; }
    bool consent() const { return consent_; }

    std::shared_ptr<Ad> createAd(AdFormat format, std::string unitId);

    const AdFormatStats& stats(AdFormat format) const;
    /// The address a request of `format` for `unit` would fetch now (without the cache
    /// buster's value being fixed), or an empty string with `why` set when it is refused.
    std::string requestAddress(AdFormat format, const std::string& unit, std::string* why) const;
    /// Blocks until the client's loads are finished (tests and tools).
    void waitIdle() { worker_.waitIdle(); }
    /// Sends the loads held back by the retry floor whose time has come (the service calls
    /// it at the start of each frame).
    void pump();

private:
    friend class Ad;
    struct Held {
        std::weak_ptr<Ad> ad;
        std::uint64_t generation = 0;
        double at = 0;
    };
    void load(const std::shared_ptr<Ad>& ad);
    void send(const std::shared_ptr<Ad>& ad);
    double now() const;
    void finishLoad(Ad& ad, ResolveOutcome& outcome);
    void failNow(Ad& ad, AdErrorCode code, std::string message);

    std::shared_ptr<AdSdkCore> core_;
    std::string network_;
    std::string server_;
    bool initialized_ = false, initializing_ = false;
    bool childDirected_ = false, consent_ = false;
    mutable std::map<AdFormat, AdFormatStats> stats_;
    std::vector<Held> held_;
    AdWorker worker_;
};

}  // namespace heist
