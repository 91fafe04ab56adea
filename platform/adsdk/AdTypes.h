#pragma once
// The vocabulary of the ad client: formats, screen positions, errors with their codes, and
// the events an ad reports to whoever holds it.
#include <functional>
#include <string>
#include <string_view>

namespace heist {

/// What kind of ad a unit serves.
enum class AdFormat { Banner, MediumRectangle, Interstitial, Rewarded, RewardedInterstitial };
std::string_view adFormatName(AdFormat f);  ///< "banner", "mrec", "interstitial", ...
/// Full-screen formats take the whole window until the player closes them.
inline bool isFullScreen(AdFormat f) {
    return f == AdFormat::Interstitial || f == AdFormat::Rewarded ||
           f == AdFormat::RewardedInterstitial;
}
inline bool isRewarded(AdFormat f) {
    return f == AdFormat::Rewarded || f == AdFormat::RewardedInterstitial;
}

/// Where a banner sits on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

/// Why a load or a show failed. The names are what logs and the test panel print.
enum class AdErrorCode {
    Internal,         ///< "INTERNAL_ERROR": a fault of the client itself
    InvalidRequest,   ///< "INVALID_REQUEST": no unit, or an ad-server address the client refuses
    NetworkError,     ///< "NETWORK_ERROR": offline, unreachable server, HTTP error
    NoFill,           ///< "NO_FILL": the server answered with no ad
    Timeout,          ///< "TIMEOUT": the server or a creative took longer than allowed
    InvalidResponse,  ///< "INVALID_RESPONSE": not a VAST document, or one the client cannot read
    WrapperLimit,     ///< "WRAPPER_LIMIT": a wrapper chain too deep, or one that loops
    MediaUnplayable,  ///< "MEDIA_UNPLAYABLE": no creative that can be shown, or one that will not
                      ///< decode
    NotInitialized,   ///< "NOT_INITIALIZED": a request before initialisation completed
    NoConsent,        ///< "NO_CONSENT": a request before the player accepted the privacy policy
    NotReady,         ///< "AD_NOT_READY": show without a loaded ad, or while another one shows
};
std::string_view adErrorName(AdErrorCode c);

struct AdError {
    AdErrorCode code = AdErrorCode::Internal;
    /// The VAST error code reported to the document's error addresses (0 when none applies).
    int vastCode = 0;
    std::string message;
    /// What the client knows of the answer: network, address, latency (for logs).
    std::string responseInfo;
    std::string_view name() const { return adErrorName(code); }
    /// "NO_FILL: the ad server answered with no ad"
    std::string describe() const;
};

struct AdReward {
    int amount = 1;
    std::string type = "reward";
};

/// Events of one ad, each delivered on the main loop; unset ones are skipped.
struct AdEvents {
    std::function<void()> loaded;
    std::function<void(const AdError&)> failedToLoad;
    /// Full screen: the ad took the screen. Banner: the player tapped it.
    std::function<void()> opened;
    std::function<void(const AdError&)> failedToShow;
    /// The first frame of the creative was shown (impression addresses requested).
    std::function<void()> impression;
    std::function<void()> clicked;
    /// A rewarded ad was watched to the end.
    std::function<void(const AdReward&)> rewarded;
    /// Full screen: the player closed it (or, with nobody watching, it closed itself once
    /// over). Banner: the player came back from the page it opened.
    std::function<void()> closed;
};

}  // namespace heist
