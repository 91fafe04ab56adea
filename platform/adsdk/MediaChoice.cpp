/*
 * Splits a creative's media files into playable ones, listed best first, and rejected ones with a
 * reason. rankMediaFiles() drops a file at the first test it fails and gives the others a Key to
 * sort by, type rank first. Both lists hold indices into the caller's vector, so they mean nothing
 * once that vector is reordered.
 */
#include "platform/adsdk/MediaChoice.h"

#include <algorithm>
#include <cmath>

namespace heist {

namespace {
// Called only for types mediaKindOf() accepts, so the fallthrough means a picture. A video type
// added there but not here would rank among the pictures.
int typeRank(const std::string& t) {
    if (t == "video/webm" || t == "video/mp4") return 0;
    if (t == "video/ogg") return 1;
    if (t == "video/quicktime") return 2;
    return 3;  // pictures
}
}  // namespace

MediaKind mediaKindOf(const std::string& t) {
    if (t == "video/webm" || t == "video/mp4" || t == "video/ogg" || t == "video/quicktime")
        return MediaKind::Video;
    if (t == "image/png" || t == "image/jpeg" || t == "image/jpg" || t == "image/gif")
        return MediaKind::Image;
    return MediaKind::Unplayable;
}

MediaRanking rankMediaFiles(const std::vector<VastMediaFile>& files, int sw, int sh,
                            int maxBitrate) {
    MediaRanking out;
    struct Key {
        int index, type;
        double sizeMiss;
        int rateClass;
        double rateMiss;
    };
    std::vector<Key> keys;
    // The floor of 1 keeps the division and the logarithm below defined when the screen size is
    // zero.
    const double screenArea = std::max(1.0, static_cast<double>(sw) * sh);
    for (int i = 0; i < static_cast<int>(files.size()); ++i) {
        const VastMediaFile& f = files[static_cast<std::size_t>(i)];
        if (!f.apiFramework.empty()) {
            out.rejected.emplace_back(i, "interactive (" + f.apiFramework + ") files are not run");
            continue;
        }
        if (!f.delivery.empty() && f.delivery != "progressive") {
            out.rejected.emplace_back(i, "'" + f.delivery + "' delivery is not supported");
            continue;
        }
        if (mediaKindOf(f.type) == MediaKind::Unplayable) {
            out.rejected.emplace_back(
                i, f.type.empty() ? "no type given" : "the type '" + f.type + "' cannot be played");
            continue;
        }
        // A file without a stated size keeps the huge miss of 1e9. Otherwise the miss is the
        // absolute logarithm of the area ratio, so double and half the screen's area count alike
        // (about 0.69); 1280x720 on a 1920x1080 screen gives about 0.81.
        Key k{i, typeRank(f.type), 1e9, 1, 0};
        if (f.width > 0 && f.height > 0)
            k.sizeMiss = std::abs(std::log(static_cast<double>(f.width) * f.height / screenArea));
        // With a cap of 4000, a rate of 3500 misses by 500 and 2000 misses by 2000; above the cap,
        // 5000 misses by 1000.
        if (f.bitrate <= 0) {
            k.rateClass = 1;  // unknown rate: after the known ones within the cap
        } else if (f.bitrate <= maxBitrate) {
            k.rateClass = 0;
            k.rateMiss = maxBitrate - f.bitrate;
        } else {
            k.rateClass = 2;
            k.rateMiss = f.bitrate - maxBitrate;
        }
        keys.push_back(k);
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.type != b.type) return a.type < b.type;
        // Sizes within 5% of each other count as the same size, so the bit rate decides.
        if (std::abs(a.sizeMiss - b.sizeMiss) > 0.05) return a.sizeMiss < b.sizeMiss;
        if (a.rateClass != b.rateClass) return a.rateClass < b.rateClass;
        return a.rateMiss < b.rateMiss;
    });
    for (const Key& k : keys) out.order.push_back(k.index);
    return out;
}

}  // namespace heist
