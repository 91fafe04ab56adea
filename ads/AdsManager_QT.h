#pragma once
// AdsManager_QT: the advertising facade the rest of the game talks to. Long-lived (kept
// across scene loads); reached through `instance`, which the latest facade created takes.
//
// This is the facade's first cut: the interstitial entry records the request in the debug
// log and goes no further (no ad network is wired yet). It also carries the game's direct
// analytics entry points, which send through the analytics client unguarded, and an
// analytics readiness check on its first frame.
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

/// The placement a caller names at the interstitial entry.
enum class Adspref { Menu = 0, Selection = 1, GameEnd = 2, GamePause = 3, JustStatic = 4 };
template <>
struct EnumNames<Adspref> {
    static const std::vector<std::pair<std::string_view, Adspref>>& names();
};
std::string_view adsprefName(Adspref p);

class AdsManager_QT : public ScriptComponent {
public:
    /// The live facade (the latest created).
    static inline Ref<AdsManager_QT> instance;

    /// The live facade, or null. A missing facade is logged as an error once (until a facade
    /// registers again), naming `caller`; callers then skip the request.
    static AdsManager_QT* live(std::string_view caller);

    void onCreate() override;
    void onFirstFrame() override;

    /// Asks for an interstitial at a placement. Fire and forget; `oneToOne` is not used.
    void CallInterstitialAd(Adspref adspref, bool oneToOne);

    // ---- Analytics entry points: straight to the client, no log lines, nothing caught ----
    void SendAnalytics(const std::string& eventName);
    /// Does nothing (no event has this form).
    void SendAnalytics(const std::string& eventName, const std::string& callingFrom,
                       const std::string& anyValue);
    /// LevelName + ":" + LevelNum + ":Started".
    void LevelStart(const std::string& LevelName, const std::string& LevelNum);
    /// LevelName + ":" + LevelNum + ":Completed"; the time is not sent.
    void LevelComplete(const std::string& LevelName, float timeInLevel,
                       const std::string& LevelNum);
    /// LevelName + ":" + LevelNum + ":Failed:" + FailReason.
    void LevelFail(const std::string& LevelName, const std::string& FailReason,
                   const std::string& LevelNum);

    /// Interstitial requests seen by this facade (diagnostics and tests).
    int interstitialRequests() const { return interstitialRequests_; }

    static void reflect(TypeBuilder<AdsManager_QT>& t);

private:
    Routine analyticsReadiness();
    int interstitialRequests_ = 0;
};

}  // namespace heist
