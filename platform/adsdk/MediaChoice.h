#pragma once
// Choosing among a linear creative's media files: which the client can play, and in which
// order to try them.
//
// Playable: progressive delivery (or none stated) of WebM, MP4, Ogg or QuickTime video, or a
// PNG, JPEG or GIF picture; interactive files (an apiFramework such as VPAID, JavaScript,
// Flash) are never run. The order: video before pictures (WebM and MP4 first), then the file
// whose size is nearest the screen's, then the highest bit rate within the cap (or, when all
// exceed it, the lowest).
#include <string>
#include <utility>
#include <vector>

#include "platform/adsdk/VastDocument.h"

namespace heist {

enum class MediaKind { Video, Image, Unplayable };
/// What a MIME type is to the client.
MediaKind mediaKindOf(const std::string& mimeType);

struct MediaRanking {
    std::vector<int> order;  ///< indices into the media files, best first
    std::vector<std::pair<int, std::string>> rejected;  ///< index and why it cannot play
};

/// `screenWidth` and `screenHeight` in pixels; `maxBitrate` in kbit/s.
MediaRanking rankMediaFiles(const std::vector<VastMediaFile>& files, int screenWidth,
                            int screenHeight, int maxBitrate = 4000);

}  // namespace heist
