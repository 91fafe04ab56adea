#pragma once
// TestAdCalls: the ad test panel, for trying the ad paths by hand. Its buttons show and hide
// the banner, ask for an interstitial through the facade and through the placement trigger,
// count a test reward ("Score") and go back to the start-up scene; it also loads and shows
// each format of each network directly, and shows every network's state, last error, fill
// and latency, refreshed four times a second.
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"
#include "platform/ui/TextLabel.h"

namespace heist {

class TestAdCalls : public ScriptComponent {
public:
    /// Shows the test reward counter.
    Ref<TextLabel> RewardedText;
    /// The networks' state, one label each (optional).
    Ref<TextLabel> admobStatus;
    Ref<TextLabel> applovinStatus;

    void onFirstFrame() override;
    void onUpdate() override;

    void ShowBanner();
    void HideBanner();
    void InterStitial();
    void VideoAd();
    void AddReward();
    void LoadScene();
    /// Loads or shows one format of one network: "AdMob interstitial", "AdMob rewarded",
    /// "AdMob banner", "AdMob rewarded_interstitial", "AppLovin interstitial",
    /// "AppLovin rewarded".
    void Load(const std::string& which);
    void Show(const std::string& which);

    /// The text of the status labels (tests and headless runs).
    std::string admobStatusText() const;
    std::string applovinStatusText() const;

    static void reflect(TypeBuilder<TestAdCalls>& t);

private:
    void refresh();
    double nextRefresh_ = 0;
};

}  // namespace heist
