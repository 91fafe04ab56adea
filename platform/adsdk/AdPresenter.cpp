/*
 * Draws ads over the game with scene objects, reports their tracking events and calls the ad's
 * event handlers. showFullScreen builds the overlay into full_ without starting it; the next
 * update starts clock, sound and impression, and later ones drive video, milestones, reward, close
 * button and countdown until finishFullScreen takes it down. Banners live in banners_:
 * refreshBanner creates, rebuilds, hides or removes them, and update reports their impression once
 * visible. A handler may call back into this class and empty full_, so update checks it again
 * after running one.
 */
#include "platform/adsdk/AdPresenter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/adsdk/AdSdk.h"
#include "platform/adsdk/AdTracker.h"
#include "platform/adsdk/MediaDecoder.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/PixelImage.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiElement.h"

namespace heist {

namespace {

constexpr float kRef = 1280, kRefH = 720;

// Anchors are fractions of the parent with y running upward, and offsets are added to them.
// Anchors {1, 1} with offsets {-84, -84} and {-20, -20} give a 64 by 64 box set 20 in from the top
// right corner.
void placeOverlay(UiElement& e, Vec2 aMin, Vec2 aMax, Vec2 oMin, Vec2 oMax) {
    e.anchorMin = aMin;
    e.anchorMax = aMax;
    e.offsetMin = oMin;
    e.offsetMax = oMax;
}

TextLabel& overlayLabel(SceneObject& parent, const std::string& name, const std::string& text,
                        float size, Color color, TextAlign align) {
    SceneObject* o = parent.engine().createObject(name, &parent);
    auto* l = o->addComponent<TextLabel>();
    l->fontSize = size;
    l->color = color;
    l->align = align;
    l->setText(text);
    return *l;
}

UiButton& overlayButton(SceneObject& parent, const std::string& name, const std::string& caption,
                        Color color) {
    SceneObject* o = parent.engine().createObject(name, &parent);
    auto* b = o->addComponent<UiButton>();
    b->caption = caption;
    b->color = color;
    return *b;
}

std::string adTitleOf(const ResolvedAd& ad) {
    return ad.adTitle.empty() ? ad.adId : ad.adTitle;
}

/// Quartile and end events with the fraction of the run at which each falls due.
struct Milestone {
    const char* event;
    double fraction;
};
// In a 20 s run these fall due at 5, 10 and 15 s; the end is handled apart, as complete in
// update().
constexpr Milestone kMilestones[] = {
    {"firstQuartile", 0.25}, {"midpoint", 0.5}, {"thirdQuartile", 0.75}};

}  // namespace

// State of the one full-screen ad. It shares ownership of the ad and its content, so both outlast
// the show even if the owner lets go or reloads.
struct AdPresenter::FullScreen {
    std::shared_ptr<Ad> ad;
    std::shared_ptr<const ResolvedAd> content;
    std::uint64_t generation = 0;  // of the ad when shown: a reload meanwhile is left alone
    std::string what;              // "AdMob interstitial"
    Ref<SceneObject> root;
    Ref<UiButton> close;
    Ref<TextLabel> countdown;
    Ref<SoundSource> sound;
    std::shared_ptr<PixelImage> image;
    std::unique_ptr<VideoStream> video;
    double start = -1;
    double duration = 0;
    bool started = false, completed = false, closeShown = false;
    // Event names already reported; progress entries carry their offset text as well.
    std::set<std::string> fired;
};

// The ad is held weakly, so a banner never keeps it alive; update() removes the presentation once
// the owner has let go.
struct AdPresenter::Banner {
    std::weak_ptr<Ad> ad;
    std::shared_ptr<const ResolvedAd> content;  // what the presentation shows
    std::string what;
    Ref<SceneObject> root;
    std::shared_ptr<PixelImage> image;
    std::set<std::string> fired;
};

AdPresenter::AdPresenter(Engine& engine, AdSdkCore& core) : engine_(engine), core_(core) {}

// Defined here, where FullScreen and Banner are complete types, as their unique_ptr members need
// for deletion.
AdPresenter::~AdPresenter() = default;

// Creates the canvas on first use, and again if the Ref no longer yields the object. Keeping it
// across loads stops a scene change from taking a running ad with it.
SceneObject& AdPresenter::screenRoot() {
    if (SceneObject* o = screenRoot_.get()) return *o;
    SceneObject* o = engine_.createObject("Ad Screen");
    engine_.keepAcrossLoads(o);
    auto* canvas = o->addComponent<Canvas>();
    canvas->referenceWidth = kRef;
    canvas->referenceHeight = kRefH;
    canvas->sortOrder = 1000;  // over every canvas of the game
    screenRoot_ = Ref<SceneObject>(o);
    return *o;
}

SceneObject& AdPresenter::bannerRoot() {
    if (SceneObject* o = bannerRoot_.get()) return *o;
    SceneObject* o = engine_.createObject("Ad Banners");
    engine_.keepAcrossLoads(o);
    auto* canvas = o->addComponent<Canvas>();
    canvas->referenceWidth = kRef;
    canvas->referenceHeight = kRefH;
    canvas->sortOrder = 990;  // over the game, under a full-screen ad
    bannerRoot_ = Ref<SceneObject>(o);
    return *o;
}

// ---- Full screen -------------------------------------------------------------------------

bool AdPresenter::showFullScreen(const std::shared_ptr<Ad>& ad) {
    if (full_ || !ad || !ad->content()) return false;
    auto f = std::make_unique<FullScreen>();
    f->ad = ad;
    f->content = ad->content();
    f->generation = ad->generation_;
    f->what = ad->network() + " " + std::string(adFormatName(ad->format()));
    const LoadedCreative& c = f->content->creative;
    // A creative with no duration still runs 0.1 s, so the milestones and the end have a length to
    // be measured against.
    f->duration = std::max(0.1, c.duration);
    f->image = PixelImage::create("ad-screen-" + std::to_string(nextId_++));
    if (c.kind == MediaKind::Video) {
        std::string error;
        f->video = VideoStream::start(c.bytes, core_.options.maxVideoWidth,
                                      core_.options.maxVideoHeight, error);
        // The stream is opened before any scene object exists, so a failed start has nothing to
        // take down.
        if (!f->video) {
            Log::warning("Ads: " + f->what + ": the video does not play: " + error);
            return false;
        }
    } else {
        f->image->assign(c.image.width, c.image.height, c.image.rgba.data());
    }

    SceneObject& top = screenRoot();
    SceneObject* root = engine_.createObject(f->what, &top);
    auto* panel = root->addComponent<Panel>();
    panel->color = {0.02f, 0.02f, 0.03f, 0.97f};  // opaque enough to take every press
    f->root = Ref<SceneObject>(root);

    // A button with no caption and zero alpha catches clicks over the creative. Its insets keep it
    // clear of the badge, countdown and close button above and of the title and link button below.
    UiButton& creative = overlayButton(*root, "Creative", "", {0, 0, 0, 0});
    placeOverlay(creative, {0, 0}, {1, 1}, {40, 100}, {-40, -90});
    creative.onClick.addListener([this] { clickFullScreen(); });
    SceneObject* pic = engine_.createObject("Picture", &creative.object());
    auto* view = pic->addComponent<ImageView>();
    view->preserveAspect = true;
    view->setPicture(f->image->path());

    TextLabel& badge = overlayLabel(*root, "Badge", "Ad \xc2\xb7 " + ad->network(), 24,
                                    {1, 0.85f, 0.3f, 1}, TextAlign::Left);
    placeOverlay(badge, {0, 1}, {0, 1}, {24, -60}, {420, -16});
    TextLabel& name =
        overlayLabel(*root, "Title", adTitleOf(*f->content), 26, Color::white(), TextAlign::Center);
    placeOverlay(name, {0.5f, 0}, {0.5f, 0}, {-400, 30}, {400, 80});
    TextLabel& countdown =
        overlayLabel(*root, "Countdown", "", 30, Color::white(), TextAlign::Center);
    placeOverlay(countdown, {0.5f, 1}, {0.5f, 1}, {-320, -66}, {320, -16});
    f->countdown = Ref<TextLabel>(&countdown);
    bool rewarded = isRewarded(ad->format());
    UiButton& close =
        overlayButton(*root, "Close", rewarded ? "Close" : "X", {0.15f, 0.15f, 0.18f, 0.95f});
    placeOverlay(close, {1, 1}, {1, 1}, {rewarded ? -180.f : -84.f, -84}, {-20, -20});
    close.onClick.addListener([this] { closeFullScreen(); });
    f->close = Ref<UiButton>(&close);
    // Hidden until update() offers it; closeFullScreen() also checks closeShown, so a call from
    // code cannot close early.
    close.object().setActive(false);
    if (!c.clickThrough.empty()) {
        UiButton& more =
            overlayButton(*root, "LearnMore", "Learn more", {0.1f, 0.35f, 0.75f, 0.95f});
        placeOverlay(more, {1, 0}, {1, 0}, {-270, 24}, {-24, 84});
        more.onClick.addListener([this] { clickFullScreen(); });
    }
    // The sound is prepared but held back, so that startFullScreen() starts it together with the
    // clock.
    if (!c.soundFile.empty()) {
        auto* s = root->addComponent<SoundSource>();
        s->playOnCreate = false;
        auto clip = std::make_shared<SoundClip>();
        clip->name = "ad sound";
        clip->path = c.soundFile;
        clip->length = static_cast<float>(f->duration);
        s->clip = clip;
        f->sound = Ref<SoundSource>(s);
    }
    // Done last, so that full_ never holds a half-built ad. c still refers into the content, which
    // the move leaves in place.
    full_ = std::move(f);
    Log::trace(
        "ad shows: " + full_->what + " " + adTitleOf(*full_->content) + " (" +
        (c.kind == MediaKind::Video ? "video" : "picture") + ", " +
        std::to_string(static_cast<int>(std::lround(full_->duration))) + " s" +
        (rewarded ? ", reward at the end" : "") +
        (c.skipOffset >= 0 && !rewarded
             ? ", close after " + std::to_string(static_cast<int>(std::ceil(c.skipOffset))) + " s"
             : "") +
        ")");
    return true;
}

// Reports an event at most once per show: the name goes into fired first, and a repeat returns at
// once. The event is marked and logged even when it has no addresses or there is no tracker.
void AdPresenter::track(FullScreen& f, const std::string& event) {
    if (!f.fired.insert(event).second) return;
    std::vector<std::string> addresses;
    const AdTrackingSet& t = f.content->tracking;
    if (event == "impression")
        addresses = t.impressions;
    else if (event == "click")
        addresses = t.clickTracking;
    else
        for (const VastTracking& e : t.events)
            if (e.event == event) addresses.push_back(e.address);
    Log::info("Ads: " + f.what + " " + event);
    if (addresses.empty() || !core_.tracker) return;
    MacroValues v;
    v.adPlayhead = fullScreenPlayhead();
    v.assetUri = f.content->creative.address;
    v.playerWidth = engine_.screen().width;
    v.playerHeight = engine_.screen().height;
    core_.tracker->request(addresses, v, f.what + " " + event);
}

// Called from the first update() after showing, so the run is timed from that frame and not from
// the moment the overlay was built.
void AdPresenter::startFullScreen(FullScreen& f) {
    f.started = true;
    f.start = engine_.time().realTime;
    if (SoundSource* s = f.sound.get()) s->play();
    track(f, "impression");
    bool linear = f.content->creative.source == "linear";
    track(f, linear ? "start" : "creativeView");
    if (linear) track(f, "creativeView");
    if (f.ad->events.opened) f.ad->events.opened();
    if (f.ad->events.impression) f.ad->events.impression();
}

double AdPresenter::fullScreenPlayhead() const {
    if (!full_ || !full_->started) return -1;
    // Held at the duration once the run is over: 15.3 s into a 15 s ad gives 15, which still meets
    // the t >= duration test in update().
    return std::min(full_->duration, engine_.time().realTime - full_->start);
}

bool AdPresenter::closeOffered() const {
    return full_ && full_->closeShown;
}

void AdPresenter::update() {
    // A banner whose ad object its owner let go of goes with it.
    std::erase_if(banners_, [this](const std::unique_ptr<Banner>& b) {
        if (!b->ad.expired()) return false;
        if (b->root) engine_.destroy(b->root.get());
        Log::trace("ad removed: " + b->what);
        return true;
    });
    for (auto& b : banners_) {
        auto ad = b->ad.lock();
        if (!ad || ad->destroyed()) continue;
        // Asked every frame, but fired lets it through once per built banner; one hidden by itself
        // or through a parent does not count as seen yet.
        if (b->root && b->root->activeInHierarchy() && b->content) trackBanner(*b, "impression");
    }
    if (!full_) return;
    FullScreen& f = *full_;
    if (f.ad->destroyed() || !f.root) {
        // Taken away by its owner or with the objects: nothing more is reported.
        if (f.root) engine_.destroy(f.root.get());
        full_.reset();
        return;
    }
    if (!f.started) startFullScreen(f);
    // Handlers ran inside startFullScreen(); if full_ was emptied there, f refers to nothing and
    // must not be used.
    if (!full_) return;
    const double t = fullScreenPlayhead();
    if (f.video) f.video->present(t, *f.image);
    // A slow frame may pass several marks: in a 20 s ad, a jump from 4 s to 11 s reports
    // firstQuartile and midpoint together, in order.
    for (const Milestone& m : kMilestones)
        if (t >= m.fraction * f.duration) track(f, m.event);
    for (const VastTracking& e : f.content->tracking.events)
        if (e.event == "progress") {
            double at = resolveVastOffset(e.offset, f.duration);
            // A negative offset is skipped. The key holds the offset text because track() would
            // let the name progress through just once, whatever the offset.
            if (at >= 0 && t >= at && f.fired.insert("progress " + e.offset).second &&
                core_.tracker) {
                MacroValues v;
                v.adPlayhead = t;
                v.assetUri = f.content->creative.address;
                core_.tracker->request({e.address}, v, f.what + " progress " + e.offset);
            }
        }
    const bool rewarded = isRewarded(f.ad->format());
    const double skip = f.content->creative.skipOffset;
    if (!f.completed && t >= f.duration) {
        // Set before the handler runs, so the reward is given once per show.
        f.completed = true;
        track(f, "complete");
        if (rewarded) {
            Log::trace("ad reward: " + f.what + " watched to the end");
            if (f.ad->events.rewarded) f.ad->events.rewarded(AdReward{});
            // A rewarded ad's close button is offered from the first frame, so the handler can
            // close the ad; f is gone then.
            if (!full_) return;
        }
    }
    // With a skip offset of 5 in a 30 s interstitial the button comes at 5 s; with a negative
    // offset it comes at 30 s, on completion. Once shown it stays.
    bool offer = rewarded || f.completed || (skip >= 0 && t >= skip);
    if (offer && !f.closeShown) {
        f.closeShown = true;
        if (UiButton* c = f.close.get()) c->object().setActive(true);
    }
    // A 15.02 s run at t = 0 gives ceil(14.97) = 15, not 16. For a skip offset of 5 at t = 3.2,
    // ceil(1.75) shows 2 s. The text goes empty once a non-rewarded ad can be closed.
    if (TextLabel* l = f.countdown.get()) {
        // Whole seconds left; a last sliver under 50 ms (container rounding) does not count.
        int left = std::max(0, static_cast<int>(std::ceil(f.duration - t - 0.05)));
        std::string text;
        if (rewarded)
            text = f.completed ? "Reward earned"
                               : "Reward in " + std::to_string(std::max(1, left)) + " s";
        else if (!f.closeShown)
            text =
                "You can close this ad in " +
                std::to_string(std::max(
                    1, static_cast<int>(std::ceil((skip >= 0 ? skip : f.duration) - t - 0.05)))) +
                " s";
        l->setText(text);  // unchanged text costs a comparison
    }
    // Nobody has seen a frame of it (a headless run): it closes itself once it is over.
    if (f.completed && !f.image->everDrawn()) {
        Log::trace("ad closes by itself: nobody is watching " + f.what);
        finishFullScreen(false);
    }
}

void AdPresenter::closeFullScreen() {
    if (!full_ || !full_->closeShown) return;
    finishFullScreen(true);
}

void AdPresenter::clickFullScreen() {
    if (!full_) return;
    FullScreen& f = *full_;
    const std::string& url = f.content->creative.clickThrough;
    if (url.empty()) return;
    Log::trace("ad click: " + f.what + " opens " + url);
    f.fired.erase("click");  // every click is reported
    track(f, "click");
    engine_.device().openUrl(url);
    // Comes last, because the handler may end the show and f with it.
    if (f.ad->events.clicked) f.ad->events.clicked();
}

// Takes the show down. full_ is emptied first, so the closed handler at the end can show another
// ad at once, while the local f keeps this one alive until the function returns.
void AdPresenter::finishFullScreen(bool byPlayer) {
    std::unique_ptr<FullScreen> f = std::move(full_);
    bool linear = f->content->creative.source == "linear";
    // Reported only when the player closes a linear creative before its end, so an ad that ran
    // through does not count as skipped.
    if (linear && !f->completed && byPlayer) track(*f, "skip");
    if (linear) track(*f, "closeLinear");
    track(*f, "close");
    if (SoundSource* s = f->sound.get()) s->stop();
    if (f->root) engine_.destroy(f->root.get());
    // If the ad was reloaded while on screen, its generation has moved on and its new state must
    // stay; otherwise the shown content is spent.
    if (f->ad->generation_ == f->generation) f->ad->state_ = Ad::State::Used;
    Log::trace("ad closed: " + f->what + (f->completed ? " after its end" : " before its end"));
    f->video.reset();
    if (f->ad->events.closed) f->ad->events.closed();
}

// ---- Banners -------------------------------------------------------------------------------

void AdPresenter::trackBanner(Banner& b, const std::string& event) {
    // Same once-only rule as track(), but buildBanner() clears fired, so new content counts anew.
    if (!b.fired.insert(event).second) return;
    std::vector<std::string> addresses;
    const AdTrackingSet& t = b.content->tracking;
    if (event == "impression") {
        addresses = t.impressions;
        // The creativeView addresses join the impression request, so a banner has no separate
        // event for them.
        for (const VastTracking& e : t.events)
            if (e.event == "creativeView") addresses.push_back(e.address);
    } else if (event == "click") {
        addresses = t.clickTracking;
    }
    Log::info("Ads: " + b.what + " " + event);
    if (addresses.empty() || !core_.tracker) return;
    MacroValues v;
    v.assetUri = b.content->creative.address;
    v.playerWidth = engine_.screen().width;
    v.playerHeight = engine_.screen().height;
    core_.tracker->request(addresses, v, b.what + " " + event);
}

void AdPresenter::buildBanner(Banner& b, Ad& ad) {
    if (b.root) engine_.destroy(b.root.get());
    b.content = ad.content();
    b.fired.clear();
    const LoadedCreative& c = b.content->creative;
    b.image = PixelImage::create("ad-banner-" + std::to_string(nextId_++));
    b.image->assign(c.image.width, c.image.height, c.image.rgba.data());
    SceneObject& top = bannerRoot();
    UiButton& root = overlayButton(top, b.what, "", {0.04f, 0.04f, 0.05f, 0.9f});
    // A banner rides along with play and menus alike: it is pressed with the pointer only, so
    // it never takes the menu focus (Submit would open the ad) and never counts as a menu
    // (which would hold the player's view still for as long as it shows).
    root.navigable = false;
    // Sizes are in reference units. For Top and Bottom, a width of 0 or less means a strip across
    // the whole canvas; otherwise 320 by 50 at the bottom spans -160 to 160 around the middle and
    // 0 to 50 upward.
    float w = static_cast<float>(ad.width()), h = static_cast<float>(ad.height());
    switch (ad.position()) {
        case AdPosition::Top:
            if (w <= 0)
                placeOverlay(root, {0, 1}, {1, 1}, {0, -h}, {0, 0});
            else
                placeOverlay(root, {0.5f, 1}, {0.5f, 1}, {-w / 2, -h}, {w / 2, 0});
            break;
        case AdPosition::Bottom:
            if (w <= 0)
                placeOverlay(root, {0, 0}, {1, 0}, {0, 0}, {0, h});
            else
                placeOverlay(root, {0.5f, 0}, {0.5f, 0}, {-w / 2, 0}, {w / 2, h});
            break;
        case AdPosition::TopLeft:
            placeOverlay(root, {0, 1}, {0, 1}, {0, -h}, {w, 0});
            break;
        case AdPosition::TopRight:
            placeOverlay(root, {1, 1}, {1, 1}, {-w, -h}, {0, 0});
            break;
        case AdPosition::BottomLeft:
            placeOverlay(root, {0, 0}, {0, 0}, {0, 0}, {w, h});
            break;
        case AdPosition::BottomRight:
            placeOverlay(root, {1, 0}, {1, 0}, {-w, 0}, {0, h});
            break;
        case AdPosition::Center:
            placeOverlay(root, {0.5f, 0.5f}, {0.5f, 0.5f}, {-w / 2, -h / 2}, {w / 2, h / 2});
            break;
    }
    SceneObject* pic = engine_.createObject("Picture", &root.object());
    auto* view = pic->addComponent<ImageView>();
    view->preserveAspect = true;
    view->setPicture(b.image->path());
    TextLabel& badge =
        overlayLabel(root.object(), "Badge", "Ad", 14, {1, 0.85f, 0.3f, 1}, TextAlign::Left);
    placeOverlay(badge, {0, 1}, {0, 1}, {4, -20}, {40, -2});
    // The listener holds the ad weakly, since a shared_ptr here would keep it from expiring and
    // update() would not remove the banner. bp stays valid when banners_ grows, as the vector
    // holds unique_ptrs and the Banner itself does not move.
    std::weak_ptr<Ad> weak = b.ad;
    Banner* bp = &b;
    root.onClick.addListener([this, weak, bp] {
        auto a = weak.lock();
        if (!a || a->destroyed() || !bp->content) return;
        const std::string& url = bp->content->creative.clickThrough;
        Log::trace("ad click: " + bp->what + (url.empty() ? "" : " opens " + url));
        bp->fired.erase("click");
        trackBanner(*bp, "click");
        if (a->events.opened) a->events.opened();
        if (!url.empty()) engine_.device().openUrl(url);
        if (a->events.clicked) a->events.clicked();
        // The page opens in the browser; the game is back at once.
        if (a->events.closed) a->events.closed();
    });
    b.root = Ref<SceneObject>(&root.object());
    Log::trace("ad shows: " + b.what + " " + adTitleOf(*b.content));
}

void AdPresenter::refreshBanner(const std::shared_ptr<Ad>& ad) {
    if (!ad || isFullScreen(ad->format())) return;
    auto it = std::find_if(banners_.begin(), banners_.end(),
                           [&](const std::unique_ptr<Banner>& b) { return b->ad.lock() == ad; });
    bool showable = !ad->destroyed() && ad->isLoaded() && ad->wantsVisible();
    // An ad that is destroyed or no longer loaded loses its presentation. One that is not loaded
    // and has none returns at the next test.
    if (ad->destroyed() || (!ad->isLoaded() && it != banners_.end())) {
        if (it != banners_.end()) {
            if ((*it)->root) engine_.destroy((*it)->root.get());
            if ((*it)->root || ad->destroyed()) Log::trace("ad removed: " + (*it)->what);
            banners_.erase(it);
        }
        return;
    }
    // A loaded but hidden ad gets no objects until it is first wanted visible.
    if (!showable && it == banners_.end()) return;
    if (it == banners_.end()) {
        auto b = std::make_unique<Banner>();
        b->ad = ad;
        b->what = ad->network() + " " + std::string(adFormatName(ad->format()));
        banners_.push_back(std::move(b));
        // push_back may move the vector's storage, so the old iterator cannot be used.
        it = banners_.end() - 1;
    }
    Banner& b = **it;
    // Contents are compared by pointer, and a different object means a rebuild, also while hidden.
    // Hiding and showing the same content keeps the objects and fired, so its impression is not
    // reported twice.
    if (ad->isLoaded() && b.content != ad->content()) buildBanner(b, *ad);
    if (SceneObject* r = b.root.get()) {
        if (r->activeSelf() != ad->wantsVisible())
            Log::trace(std::string("ad ") + (ad->wantsVisible() ? "shows: " : "hidden: ") + b.what);
        r->setActive(ad->wantsVisible());
    }
}

}  // namespace heist
