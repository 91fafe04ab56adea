/*
 * Carries an ad from a load call to a stored creative or a reported error, and passes show, hide
 * and destroy on to the presenter held by the core. Ad::load goes to AdClient::load, which holds
 * the request back or hands it to send; send ends in failNow or queues resolveAd on the worker,
 * whose outcome is posted through the core to finishLoad. The ad's generation number is copied
 * along that path and compared before an answer is used, so a newer load or a destroy outdates an
 * older one. Queued steps keep weak pointers and lock them again before acting.
 */
#include "platform/adsdk/AdClient.h"

#include <cstdio>
#include <filesystem>

#include "platform/adsdk/AdPresenter.h"
#include "platform/adsdk/AdSdk.h"
#include "platform/adsdk/AdTracker.h"
#include "platform/adsdk/VastMacros.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#ifdef HEIST_ADSDK_CONNECTIVITY
#include "platform/device/Connectivity.h"
#endif

namespace heist {

namespace {

// Builds the log text, for example 'Title' (video/mp4 640x360, 15.0 s). An empty title falls back
// to the ad id and an empty type to the creative's source.
std::string describeCreative(const ResolvedAd& ad) {
    const LoadedCreative& c = ad.creative;
    char buf[96];
    int w = c.kind == MediaKind::Image ? c.image.width : c.video.width;
    int h = c.kind == MediaKind::Image ? c.image.height : c.video.height;
    std::snprintf(buf, sizeof buf, "%dx%d, %.1f s", w, h, c.duration);
    std::string title = ad.adTitle.empty() ? ad.adId : ad.adTitle;
    return "'" + title + "' (" + (c.type.empty() ? c.source : c.type) + " " + buf + ")";
}

bool deviceOffline(Engine& engine) {
#ifdef HEIST_ADSDK_CONNECTIVITY
    return Connectivity::reachabilityOf(engine) == Reachability::NotReachable;
#else
    return engine.device().reachability() == Reachability::NotReachable;
#endif
}

MacroValues requestMacros(const AdClient& client, Engine* engine) {
    MacroValues v;
    v.childDirected = client.childDirected();
    v.consent = client.consent();
    if (engine) {
        v.playerWidth = engine->screen().width;
        v.playerHeight = engine->screen().height;
    }
    v.cacheBuster = makeCacheBuster();
    return v;
}

}  // namespace

// ---- Ad ------------------------------------------------------------------------------------

Ad::Ad(Private, std::weak_ptr<AdClient> client, std::string network, AdFormat format,
       std::string unit)
    : client_(std::move(client)),
      network_(std::move(network)),
      format_(format),
      unit_(std::move(unit)) {
    // Other formats keep the header's 320 x 50 at the top.
    if (format_ == AdFormat::MediumRectangle) {
        width_ = 300;
        height_ = 250;
        position_ = AdPosition::Center;
    }
}

bool Ad::isLoaded() const {
    return state_ == State::Loaded && content_ != nullptr;
}

// The queued call holds the ad weakly, so it does not keep it alive. If the client is already
// gone, `fn` is dropped without being run.
void Ad::later(std::function<void(Ad&)> fn) {
    auto client = client_.lock();
    if (!client) return;
    std::weak_ptr<Ad> self = weak_from_this();
    client->core_->post([self, fn = std::move(fn)] {
        if (auto a = self.lock(); a && !a->destroyed()) fn(*a);
    });
}

void Ad::load() {
    if (destroyed()) return;
    if (auto client = client_.lock()) {
        client->load(shared_from_this());
    }
}

// For a banner this only records the wish to be visible and lets the presenter act on it, so it
// may come before the load has finished. For a full-screen ad the state changes only once the
// presenter has accepted it; after a refusal a loaded ad is still loaded and can be shown later.
void Ad::show() {
    if (destroyed()) return;
    auto client = client_.lock();
    AdPresenter* presenter = client ? client->core_->presenter : nullptr;
    if (!isFullScreen(format_)) {
        visible_ = true;
        if (presenter) presenter->refreshBanner(shared_from_this());
        return;
    }
    auto refuse = [this](std::string why) {
        AdError e;
        e.code = AdErrorCode::NotReady;
        e.message = std::move(why);
        Log::info("Ads: " + network_ + " " + std::string(adFormatName(format_)) +
                  " not shown: " + e.describe());
        // The handler is looked up when the posted call runs, and through the Ad it is given, not
        // through `this`, which may be gone by then.
        later([e](Ad& a) {
            if (a.events.failedToShow) a.events.failedToShow(e);
        });
    };
    if (!isLoaded()) return refuse("no ad is loaded");
    if (!presenter) return refuse("the ad client is shutting down");
    if (!presenter->showFullScreen(shared_from_this())) return refuse("another ad has the screen");
    // From here isLoaded() is false, so a second show() is refused until another load succeeds.
    state_ = State::Showing;
}

void Ad::hide() {
    if (destroyed() || isFullScreen(format_)) return;
    visible_ = false;
    if (auto client = client_.lock())
        if (AdPresenter* p = client->core_->presenter) p->refreshBanner(shared_from_this());
}

void Ad::destroy() {
    if (destroyed()) return;
    // The state changes before the presenter is told, so refreshBanner already sees a destroyed
    // ad. It also makes a second destroy() return early.
    state_ = State::Destroyed;
    ++generation_;  // a load in flight is dropped when it comes back
    if (auto client = client_.lock())
        if (AdPresenter* p = client->core_->presenter) p->refreshBanner(shared_from_this());
}

// Only stores the values. send reads the size when it builds a request, so a change made later
// does not alter one already queued.
void Ad::setLayout(AdPosition position, int width, int height) {
    position_ = position;
    width_ = width;
    height_ = height;
}

// ---- AdClient ------------------------------------------------------------------------------

AdClient::AdClient(std::shared_ptr<AdSdkCore> core, std::string network)
    : core_(std::move(core)), network_(std::move(network)) {}

AdClient::~AdClient() = default;

void AdClient::initialize(std::function<void()> done) {
    std::weak_ptr<AdClient> self = weak_from_this();
    // The flags only keep the starting line to one per client. Each call still posts its own
    // callback, so several callers may wait on the same start.
    if (!initialized_ && !initializing_) {
        initializing_ = true;
        Log::info("Ads: " + network_ + " SDK starting");
    }
    core_->post([self, done = std::move(done)] {
        auto c = self.lock();
        if (!c) return;
        if (!c->initialized_) {
            c->initialized_ = true;
            Log::info("Ads: " + c->network_ + " SDK initialised");
        }
        if (done) done();
    });
}

std::shared_ptr<Ad> AdClient::createAd(AdFormat format, std::string unitId) {
    return std::make_shared<Ad>(Ad::Private{}, weak_from_this(), network_, format,
                                std::move(unitId));
}

// Looking up a format with no entry yet inserts one with the default counters, which is why the
// map is mutable.
const AdFormatStats& AdClient::stats(AdFormat format) const {
    return stats_[format];
}

std::string AdClient::requestAddress(AdFormat format, const std::string& unit,
                                     std::string* why) const {
    std::string base = server_;
    if (base.empty()) {
        if (core_->policy.catalogueRoot().empty()) {
            if (why) *why = "no ad server and no house-ad catalogue";
            return {};
        }
        base = fileAddress(core_->policy.catalogueRoot());
    } else if (addressScheme(base).empty()) {
        // A server without a scheme is a path: "ads/test" with the content folder "/data/content"
        // becomes the file address of "/data/content/ads/test".
        std::filesystem::path p = base;
        if (p.is_relative()) p = std::filesystem::path(core_->options.contentDir) / p;
        base = fileAddress(std::filesystem::absolute(p).lexically_normal().string());
    }
    MacroValues macros = requestMacros(*this, core_->engine);
    // Macros are expanded before the query is added, so a unit identifier that happens to look
    // like a macro is percent-encoded and sent as it stands.
    std::string address = expandMacros(base, macros);
    Engine* e = core_->engine;
    int sw = e ? e->screen().width : 0, sh = e ? e->screen().height : 0;
    address = withQuery(address, {{"unit", unit},
                                  {"placement", std::string(adFormatName(format))},
                                  {"child_directed", childDirected_ ? "1" : "0"},
                                  {"consent", consent_ ? "1" : "0"},
                                  {"sw", std::to_string(sw)},
                                  {"sh", std::to_string(sh)},
                                  {"cb", macros.cacheBuster}});
    CheckedAddress checked = core_->policy.check(address, {}, true);
    if (!checked.ok()) {
        if (why) *why = checked.why;
        return {};
    }
    // A folder cannot be fetched, so the format picks the document inside it: a banner request on
    // "/data/ads" gives "/data/ads/banner.xml". The query parameters are dropped here.
    if (checked.kind == AddressKind::File && std::filesystem::is_directory(checked.address)) {
        std::string doc = checked.address + "/" + std::string(adFormatName(format)) + ".xml";
        return fileAddress(doc);
    }
    return address;
}

// Adds to failures but not to requests, so failures can be the larger count. The event is posted,
// not called, because send may be running inside the caller's own load(), which should return
// before its handler is entered.
void AdClient::failNow(Ad& ad, AdErrorCode code, std::string message) {
    AdError e;
    e.code = code;
    e.message = std::move(message);
    e.responseInfo = "network " + network_ + ", nothing requested";
    ad.lastError_ = e;
    ad.state_ = Ad::State::Failed;
    ad.failedAt_ = now();
    AdFormatStats& s = stats_[ad.format_];
    ++s.failures;
    s.lastError = e.describe();
    Log::info("Ads: " + network_ + " " + std::string(adFormatName(ad.format_)) +
              " not requested: " + e.describe());
    // If load() is called again before the posted event runs, the numbers differ and the outdated
    // failure is not reported.
    std::uint64_t gen = ad.generation_;
    ad.later([e, gen](Ad& a) {
        if (a.generation_ == gen && a.events.failedToLoad) a.events.failedToLoad(e);
    });
}

double AdClient::now() const {
    return core_->engine ? core_->engine->time().realTime : 0.0;
}

void AdClient::pump() {
    if (held_.empty()) return;
    double t = now();
    std::vector<Held> due;
    // Due entries leave held_ before the first one is sent, so the list is not being walked while
    // send runs. Two loads of one ad within the floor leave two entries; only the later one still
    // matches the ad's generation.
    std::erase_if(held_, [&](const Held& h) {
        if (h.at > t) return false;
        due.push_back(h);
        return true;
    });
    for (const Held& h : due)
        if (auto ad = h.ad.lock(); ad && !ad->destroyed() && ad->generation_ == h.generation)
            send(ad);
}

void AdClient::load(const std::shared_ptr<Ad>& ad) {
    ++ad->generation_;
    ad->content_.reset();
    ad->state_ = Ad::State::Loading;
    if (AdPresenter* p = core_->presenter) p->refreshBanner(ad);
    // With a floor of 1 second, a load at 10.4 after a failure at 10.0 is held until 11.0, and the
    // ad reports Loading meanwhile. The starting failedAt_ of -1e9 lets the first load through at
    // once.
    if (now() - ad->failedAt_ < kRetryFloor) {
        held_.push_back({ad, ad->generation_, ad->failedAt_ + kRetryFloor});
        return;
    }
    send(ad);
}

// Runs after any wait, so consent, initialisation and reachability are judged at sending time, not
// when load() was called. Without an engine the reachability test is skipped.
void AdClient::send(const std::shared_ptr<Ad>& ad) {
    Engine* engine = core_->engine;
    if (!initialized_)
        return failNow(*ad, AdErrorCode::NotInitialized,
                       "the " + network_ + " SDK is not initialised yet");
    if (!consent_)
        return failNow(*ad, AdErrorCode::NoConsent,
                       "no ad is requested before the privacy policy is accepted");
    if (engine && deviceOffline(*engine))
        return failNow(*ad, AdErrorCode::NetworkError, "the device is offline");
    if (ad->unit_.empty()) return failNow(*ad, AdErrorCode::InvalidRequest, "no unit identifier");
    std::string why;
    std::string address = requestAddress(ad->format_, ad->unit_, &why);
    if (address.empty()) {
        Log::warning("Ads: " + network_ + " ad-server address refused: " + why);
        return failNow(*ad, AdErrorCode::InvalidRequest, "ad-server address refused: " + why);
    }
    AdRequest req;
    req.format = ad->format_;
    // Checked again because requestAddress returns plain text, and for a folder it names a
    // document the first check never saw. Folders are not allowed this time.
    req.server = core_->policy.check(address);
    if (engine) {
        req.screenWidth = engine->screen().width;
        req.screenHeight = engine->screen().height;
    }
    // Width 0 means the full screen width, so on a 1280 pixel screen the slot is 1280 wide; the
    // height is passed on unchanged.
    req.slotWidth = ad->width_ > 0 ? ad->width_ : req.screenWidth;
    req.slotHeight = ad->height_;
    req.soundDir = core_->options.soundDir;
    req.decodeSound = !req.soundDir.empty();
    req.macros = requestMacros(*this, engine);
    req.limits = core_->options.limits;
    // Counted only once the refusals above are passed. An answer that is later dropped as outdated
    // counts as neither fill nor failure, so the counters need not add up.
    ++stats_[ad->format_].requests;
    Log::info("Ads: " + network_ + " " + std::string(adFormatName(ad->format_)) + " request " +
              address);

    std::weak_ptr<AdSdkCore> core = core_;
    std::weak_ptr<Ad> weakAd = ad;
    std::weak_ptr<AdClient> self = weak_from_this();
    std::uint64_t gen = ad->generation_;
    // The job gets its own copies of the policy and the request, so resolving does not read the
    // core or the ad from the worker.
    AddressPolicy policy = core_->policy;
    const std::uint64_t ticket = core_->ticket();
    worker_.post([core, weakAd, self, gen, req, policy, ticket](AdFetcher& fetcher) {
        // Shared so that the posted callback can be copied without copying the outcome.
        auto outcome = std::make_shared<ResolveOutcome>(resolveAd(req, policy, fetcher));
        if (auto c = core.lock())
            c->post(ticket, [weakAd, self, gen, outcome] {
                auto a = weakAd.lock();
                auto client = self.lock();
                if (!a || !client || a->generation_ != gen || a->destroyed()) return;
                client->finishLoad(*a, *outcome);
            });
    });
}

// Refusals and error reports are handled before the result is looked at, since a filled request
// can carry them too, for instance from a document that was passed over.
void AdClient::finishLoad(Ad& ad, ResolveOutcome& out) {
    AdFormatStats& s = stats_[ad.format_];
    s.lastLatencyMs = out.milliseconds;
    const std::string what = network_ + " " + std::string(adFormatName(ad.format_));
    for (const std::string& r : out.refusals)
        Log::warning("Ads: " + what + ": address refused: " + r);
    if (AdTracker* t = core_->tracker)
        for (const ErrorReport& r : out.errorReports) {
            MacroValues v = requestMacros(*this, core_->engine);
            v.errorCode = r.vastCode;
            t->request(r.addresses, v, what + " error " + std::to_string(r.vastCode));
        }
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.0f ms", out.milliseconds);
    if (out.ok) {
        auto content = std::make_shared<const ResolvedAd>(std::move(out.ad));
        ad.content_ = content;
        ad.state_ = Ad::State::Loaded;
        ad.lastError_ = {};
        ++s.fills;
        s.lastError.clear();
        s.lastAd = content->adTitle.empty() ? content->adId : content->adTitle;
        Log::info("Ads: " + what + " loaded " + describeCreative(*content) + " in " + ms);
        if (ad.events.loaded) ad.events.loaded();
        // The loaded handler has just run and may have destroyed the ad, so that is tested again
        // before the presenter is told.
        if (!isFullScreen(ad.format_) && !ad.destroyed())
            if (AdPresenter* p = core_->presenter) p->refreshBanner(ad.shared_from_this());
        return;
    }
    AdError e = out.error;
    // Reads like "network X, documents 2, last <address>, 120 ms", the last address being the end
    // of the chain that was followed.
    e.responseInfo = "network " + network_ + ", " +
                     (out.ad.chain.empty() ? std::string("no document")
                                           : "documents " + std::to_string(out.ad.chain.size()) +
                                                 ", last " + out.ad.chain.back()) +
                     ", " + ms;
    ad.lastError_ = e;
    ad.state_ = Ad::State::Failed;
    // Set before the handler is called, so a load() made inside failedToLoad meets the retry floor
    // and is held.
    ad.failedAt_ = now();
    ++s.failures;
    s.lastError = e.describe();
    Log::info("Ads: " + what + " failed to load: " + e.describe());
    if (ad.events.failedToLoad) ad.events.failedToLoad(e);
}

}  // namespace heist
