/*
 * Maps the ad client's enums to the fixed strings used in logs and builds an error's one-line text
 * from them. The returned views point at string literals, so they stay valid for the whole run.
 */
#include "platform/adsdk/AdTypes.h"

namespace heist {

std::string_view adFormatName(AdFormat f) {
    switch (f) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::MediumRectangle:
            return "mrec";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::RewardedInterstitial:
            return "rewarded_interstitial";
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler can warn
    // when a new format is left out of the switch.
    return "unknown";
}

std::string_view adErrorName(AdErrorCode c) {
    switch (c) {
        case AdErrorCode::Internal:
            return "INTERNAL_ERROR";
        case AdErrorCode::InvalidRequest:
            return "INVALID_REQUEST";
        case AdErrorCode::NetworkError:
            return "NETWORK_ERROR";
        case AdErrorCode::NoFill:
            return "NO_FILL";
        case AdErrorCode::Timeout:
            return "TIMEOUT";
        case AdErrorCode::InvalidResponse:
            return "INVALID_RESPONSE";
        case AdErrorCode::WrapperLimit:
            return "WRAPPER_LIMIT";
        case AdErrorCode::MediaUnplayable:
            return "MEDIA_UNPLAYABLE";
        case AdErrorCode::NotInitialized:
            return "NOT_INITIALIZED";
        case AdErrorCode::NoConsent:
            return "NO_CONSENT";
        case AdErrorCode::NotReady:
            return "AD_NOT_READY";
    }
    return "UNKNOWN";
}

std::string AdError::describe() const {
    // The view is copied into a string first because string_view has no operator+ with the
    // literal. An empty message still leaves the colon and space.
    return std::string(name()) + ": " + message;
}

}  // namespace heist
