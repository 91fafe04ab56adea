#pragma once
// NativeBanner: a medium-rectangle AdMob banner shown while a UI panel is open. Sits on the
// panel's object; what opening and closing do is set per panel. Every panel shares one
// big-banner slot (kept by the AdMob adapter). A panel opened before the adapter is
// initialised shows its banner once it is, if the panel is still open.
#include "ads/AdsTypes.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class NativeBanner : public ScriptComponent {
public:
    AdPosition adPosition = AdPosition::Center;
    BigBanner OnActive = BigBanner::Show;
    BigBanner OnDeactive = BigBanner::Hide;
    /// Kept for the scene; the banner always has the medium-rectangle size.
    float width = 400, height = 400;

    void onEnable() override;
    void onDisable() override;

    /// The facade and the AdMob adapter exist and the adapter is initialised.
    bool checkMe();
    void RequestBanner();
    void DestroyAd();

    void HandleOnBigBannerAdLoaded();
    void HandleOnBigBannerAdFailedToLoad(const AdError& e);
    void HandleOnBigBannerAdOpened();
    void HandleOnBigBannerAdClosed();

    static void reflect(TypeBuilder<NativeBanner>& t);

private:
    Routine waitForAdmob();
};

}  // namespace heist
