#pragma once
// What the ad client understands of a VAST answer, for an operator checking an ad server:
// every document followed (wrappers first), its ads and creatives, the media file chosen and
// why others were not, the tracking events of the ad as it would be shown, and any fault.
#include <ostream>
#include <string>

#include "platform/adsdk/AdTypes.h"

namespace heist {

struct InspectOptions {
    std::string contentDir;  ///< its ads/ folder is the catalogue files may come from
    AdFormat format = AdFormat::Interstitial;
    int screenWidth = 1280, screenHeight = 720;
};

/// Inspects `target`: a web address (http or https), or a VAST file anywhere on disk (the
/// operator names it; the addresses inside it obey the usual rule). Returns 0 when the answer
/// holds a playable ad, 1 when it does not.
int inspectAds(const std::string& target, const InspectOptions& options, std::ostream& out);

}  // namespace heist
