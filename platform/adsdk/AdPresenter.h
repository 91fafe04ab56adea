#pragma once
// AdPresenter: puts ads on screen, the way a network's SDK draws its own views over a game.
//
// Full-screen ads (one at a time) cover the window: the creative (a video with its sound,
// or a picture for its duration), an "Ad" badge with the network, and a close button. An
// interstitial's close button appears once the creative's skip offset has passed (at its end
// when it has none); a rewarded ad shows a countdown to the reward and can be closed at any
// time, but only one watched to the end earns the reward. The creative opens its click-through
// page when clicked. Banners and medium rectangles sit where their layout puts them.
//
// Tracking is reported once per event and shown ad: impression, creativeView, start,
// quartiles, progress offsets, complete, skip, closeLinear, close and clicks. Everything is
// traced in the log, so a headless run shows each step; when nobody is watching (no renderer
// ever drew the ad), a full-screen ad closes itself once it has run to its end.
//
// The overlay lives in two persistent objects, "Ad Screen" (full screen) and "Ad Banners",
// each a canvas drawn over the game's own.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/adsdk/AdClient.h"
#include "platform/core/Ref.h"

namespace heist {

class Engine;
class SceneObject;
class UiButton;
class TextLabel;
class SoundSource;
class PixelImage;
class VideoStream;
struct AdSdkCore;

class AdPresenter {
public:
    AdPresenter(Engine& engine, AdSdkCore& core);
    ~AdPresenter();
    AdPresenter(const AdPresenter&) = delete;
    AdPresenter& operator=(const AdPresenter&) = delete;

    /// Starts showing a loaded full-screen ad; false when another one has the screen.
    bool showFullScreen(const std::shared_ptr<Ad>& ad);
    bool fullScreenShowing() const { return full_ != nullptr; }
    /// The player's close (the close button); ignored while the button is not offered.
    void closeFullScreen();
    /// The player's click on the creative.
    void clickFullScreen();

    /// Brings a banner's presentation in line with its state (loaded, visible, destroyed).
    void refreshBanner(const std::shared_ptr<Ad>& ad);

    /// Advances what is on screen; once a frame.
    void update();

    /// Seconds the full-screen ad has run (real time), or -1.
    double fullScreenPlayhead() const;
    /// The close button is offered.
    bool closeOffered() const;

private:
    struct FullScreen;
    struct Banner;
    void startFullScreen(FullScreen& f);
    void finishFullScreen(bool byPlayer);
    void track(FullScreen& f, const std::string& event);
    void trackBanner(Banner& b, const std::string& event);
    SceneObject& screenRoot();
    SceneObject& bannerRoot();
    void buildBanner(Banner& b, Ad& ad);

    Engine& engine_;
    AdSdkCore& core_;
    std::unique_ptr<FullScreen> full_;
    std::vector<std::unique_ptr<Banner>> banners_;
    Ref<SceneObject> screenRoot_, bannerRoot_;
    int nextId_ = 1;
};

}  // namespace heist
