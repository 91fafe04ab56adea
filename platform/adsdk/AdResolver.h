#pragma once
// AdResolver: turns one ad request into an ad ready to show, the way a VAST player does.
//
// It fetches the ad server's answer, follows wrapper chains (up to a depth limit, refusing a
// chain that comes back to an address it has already followed), merges the wrappers'
// impression, error, click and tracking addresses into the inline ad's, picks the creative
// the placement can show (a linear creative for full-screen ads; a non-linear or companion
// picture for banners), chooses the best playable media file, fetches it and proves that it
// decodes. Addresses are followed only as the AddressPolicy allows.
//
// It blocks while it fetches, so it runs on a worker thread; its result goes back to the main
// loop whole. Every failure carries the client's error code, the VAST error code and the
// error addresses the failed ads named, so the caller can report it to them.
#include <memory>
#include <string>
#include <vector>

#include "platform/adsdk/AdAddress.h"
#include "platform/adsdk/AdFetcher.h"
#include "platform/adsdk/AdTypes.h"
#include "platform/adsdk/MediaChoice.h"
#include "platform/adsdk/MediaDecoder.h"
#include "platform/adsdk/VastDocument.h"
#include "platform/adsdk/VastMacros.h"

namespace heist {

struct ResolveLimits {
    double documentTimeout = 5;  ///< real seconds per VAST document
    double mediaTimeout = 15;    ///< real seconds per media file
    int maxWrapperDepth = 5;     ///< wrappers followed before an inline ad must come
    std::size_t maxDocumentBytes = std::size_t{1} << 20;
    std::size_t maxMediaBytes = std::size_t{64} << 20;
    int maxBitrate = 4000;  ///< kbit/s the media choice prefers to stay within
};

struct AdRequest {
    AdFormat format = AdFormat::Interstitial;
    CheckedAddress server;   ///< the first document's address, checked
    int screenWidth = 1280;  ///< pixels, for the media choice
    int screenHeight = 720;
    int slotWidth = 320;  ///< banners: the size the slot wants, canvas pixels
    int slotHeight = 50;
    bool decodeSound = true;  ///< decode a video's sound track
    std::string soundDir;     ///< where sound tracks are written as WAV; empty: not kept
    MacroValues macros;       ///< for the macros of wrapper addresses
    ResolveLimits limits;
};

/// Tracking of the shown creative, merged over the wrapper chain; every address absolute.
struct AdTrackingSet {
    std::vector<std::string> impressions;
    std::vector<std::string> errors;
    std::vector<std::string> clickTracking;
    std::vector<VastTracking> events;
};

struct LoadedCreative {
    MediaKind kind = MediaKind::Unplayable;
    std::string source;  ///< "linear", "nonlinear" or "companion"
    std::string address;
    std::string type;
    int width = 0, height = 0, bitrate = 0;
    std::shared_ptr<const std::string> bytes;
    DecodedImage image;      ///< pictures
    VideoInfo video;         ///< videos (sound already written out, samples dropped)
    double duration = 0;     ///< seconds the creative runs
    double skipOffset = -1;  ///< seconds until it may be skipped; -1: not skippable
    std::string clickThrough;
    std::string soundFile;  ///< WAV of the video's sound, when kept
};

struct ResolvedAd {
    std::string version;  ///< of the inline document
    std::string adId, adSystem, adTitle;
    std::vector<std::string> chain;  ///< documents followed, first to last
    LoadedCreative creative;
    AdTrackingSet tracking;
};

/// Error addresses to report to, with the VAST code for [ERRORCODE].
struct ErrorReport {
    std::vector<std::string> addresses;
    int vastCode = 0;
};

/// What an operator sees of one document (`heist ads inspect`).
struct DocumentNote {
    std::string address;
    std::string summary;             ///< "VAST 4.2, 2 ads" or the fault
    std::vector<std::string> lines;  ///< ads, media files, tracking, in reading order
};

struct ResolveOutcome {
    bool ok = false;
    ResolvedAd ad;
    AdError error;
    std::vector<ErrorReport> errorReports;
    std::vector<std::string> refusals;  ///< addresses not followed, with the reason
    std::vector<DocumentNote> documents;
    double milliseconds = 0;
};

/// Resolves `request` with `fetcher` under `policy`. Never throws.
ResolveOutcome resolveAd(const AdRequest& request, const AddressPolicy& policy, AdFetcher& fetcher);

}  // namespace heist
