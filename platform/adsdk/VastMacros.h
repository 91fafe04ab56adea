#pragma once
// VAST macros: bracketed names in an address ("[ERRORCODE]", "[CACHEBUSTING]") that the
// client replaces with values, percent-encoded, before it requests the address. Macros the
// client does not know stay as they are.
#include <string>
#include <string_view>

namespace heist {

struct MacroValues {
    int errorCode = 0;       ///< [ERRORCODE]; 0: left as is
    double adPlayhead = -1;  ///< [ADPLAYHEAD], seconds; -1: "-1"
    std::string assetUri;    ///< [ASSETURI]: the media file being shown
    int playerWidth = 0;     ///< [PLAYERSIZE] "w,h" in pixels
    int playerHeight = 0;
    bool childDirected = false;       ///< [REGULATIONS] "coppa", [LIMITADTRACKING] "1"
    bool consent = false;             ///< [GDPRCONSENT] "1" or "0"
    std::string cacheBuster;          ///< [CACHEBUSTING]: 8 random digits, new for each request
    std::string timestamp;            ///< [TIMESTAMP]: ISO 8601, UTC
    std::string appBundle = "heist";  ///< [APPBUNDLE]
};

std::string expandMacros(std::string_view address, const MacroValues& values);

/// Eight random decimal digits.
std::string makeCacheBuster();
/// The current time as ISO 8601 with milliseconds, e.g. "2024-05-01T10:15:07.127Z".
std::string isoTimestampNow();
/// Seconds as "HH:MM:SS.mmm".
std::string vastClock(double seconds);

}  // namespace heist
