#pragma once
// AdsCaller: the interstitial placement trigger. The facade's interstitial entry lands here,
// and a trigger placed on a panel also fires when the panel is enabled. When the device is
// reachable it runs the connectivity probe, then shows an AdMob interstitial if one is
// loaded, otherwise an AppLovin one, otherwise nothing; the probe's verdict only delays the
// attempt. A request dropped by a busy probe makes no attempt.
#include "ads/AdsTypes.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class AdsCaller : public ScriptComponent {
public:
    /// Placement of this trigger; nothing reads it.
    Adspref AdsType = Adspref::Menu;
    /// When set, enabling the trigger does nothing (the entry still works).
    bool isSplash = false;

    void onEnable() override;
    /// Asks for an interstitial; both arguments are ignored.
    void CallingAdsThroughAssignIds(Adspref adspref, bool tempOneToOne);
    /// The interstitial attempt: AdMob first, AppLovin second.
    void interstitialAttempt();

    static void reflect(TypeBuilder<AdsCaller>& t);

private:
    void probe();
};

}  // namespace heist
