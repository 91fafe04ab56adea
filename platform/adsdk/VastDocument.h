#pragma once
// The VAST document model (versions 2.0 to 4.2) and its parser.
//
// The model keeps what the client acts on: inline ads and wrappers, linear creatives with
// their media files, skip offset, clicks and tracking events, non-linear and companion
// creatives with their resources, impression and error addresses. Addresses are kept as the
// document writes them (trimmed); resolving, checking and expanding them is the client's job.
// Parsing never follows an address and never reads anything but the text it is given.
#include <string>
#include <string_view>
#include <vector>

namespace heist {

struct VastTracking {
    std::string event;   ///< "start", "firstQuartile", "progress", "creativeView", ...
    std::string offset;  ///< progress events: "00:00:05" or "25%"; else empty
    std::string address;
};

struct VastMediaFile {
    std::string address;
    std::string delivery;  ///< "progressive" or "streaming" (empty when absent)
    std::string type;      ///< MIME type, lower case ("video/webm", "image/png")
    std::string codec;
    std::string apiFramework;  ///< "VPAID" marks interactive code, which is never run
    std::string id;
    int width = 0, height = 0;  ///< pixels; 0 when absent
    int bitrate =
        0;  ///< kbit/s; the average of minBitrate and maxBitrate when only those are given
    long long fileSize = 0;  ///< bytes (VAST 4.1); 0 when absent
};

struct VastLinear {
    bool present = false;
    double duration = -1;    ///< seconds; -1 when absent or unreadable
    std::string skipOffset;  ///< as written ("00:00:05", "10%"); empty: not skippable
    std::vector<VastMediaFile> mediaFiles;
    std::vector<VastTracking> tracking;
    std::string clickThrough;
    std::vector<std::string> clickTracking;
};

struct VastResource {
    enum class Kind { Static, IFrame, Html };
    Kind kind = Kind::Static;
    std::string creativeType;  ///< StaticResource's MIME type, lower case
    std::string content;       ///< an address (Static, IFrame) or markup (Html)
};

struct VastNonLinear {
    std::string id;
    int width = 0, height = 0;
    double minSuggestedDuration = -1;  ///< seconds
    std::vector<VastResource> resources;
    std::string clickThrough;
    std::vector<std::string> clickTracking;
};

struct VastCompanion {
    std::string id;
    int width = 0, height = 0;
    std::vector<VastResource> resources;
    std::string clickThrough;
    std::vector<std::string> clickTracking;
    std::vector<VastTracking> tracking;  ///< usually "creativeView"
    std::string altText;
};

struct VastCreative {
    std::string id, adId;
    int sequence = 0;
    VastLinear linear;
    std::vector<VastNonLinear> nonLinears;
    std::vector<VastTracking> nonLinearTracking;
    std::vector<VastCompanion> companions;
};

struct VastAd {
    std::string id;
    int sequence = 0;  ///< position in an ad pod; 0 for a stand-alone ad
    bool wrapper = false;
    std::string adSystem, adTitle, description, advertiser;
    std::vector<std::string> impressions;
    std::vector<std::string> errors;
    std::vector<VastCreative> creatives;
    // Wrapper only:
    std::string adTagUri;
    bool followAdditionalWrappers = true;
    bool allowMultipleAds = false;
    bool fallbackOnNoAd = false;
    int line = 0;  ///< 1-based line of the <Ad> element
};

struct VastDocument {
    std::string version;
    std::vector<VastAd> ads;
    /// Root-level <Error> addresses: reported when the answer holds no ad.
    std::vector<std::string> errors;
};

struct VastParseResult {
    bool ok = false;
    VastDocument document;
    /// On failure: 100 (not well-formed XML), 101 (not a VAST document), 102 (a version the
    /// client does not read).
    int vastCode = 0;
    std::string message;  ///< "line 3: ..." on failure
};

/// Parses a VAST document. Never throws; any fault comes back in the result.
VastParseResult parseVast(std::string_view xml);

/// Reads "HH:MM:SS" or "HH:MM:SS.mmm" as seconds; -1 when malformed.
double parseVastTime(std::string_view text);
/// Resolves an offset ("HH:MM:SS[.mmm]" or "n%") against a duration in seconds; -1 when
/// malformed or a percentage of an unknown duration.
double resolveVastOffset(std::string_view text, double duration);

/// The versions the client reads: 2.0 to 4.2 (also "2.0.1", "3", "4").
bool vastVersionSupported(std::string_view version);

}  // namespace heist
