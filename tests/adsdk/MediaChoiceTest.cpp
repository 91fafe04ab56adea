// The media choice: what can play, and the order of preference by type, size and bit rate.
#include <gtest/gtest.h>

#include "platform/adsdk/MediaChoice.h"

using namespace heist;

namespace {

// Checks the ranking of an ad's renditions against a table of small candidate lists. `file` builds
// one candidate, defaulting to progressive delivery with no API framework, so a case spells these
// out only where they matter. Each list goes to `rankMediaFiles` with a screen size and a bit rate
// cap, and the answer is compared as indexes into the list, best first, plus a count of rejected
// files.
VastMediaFile file(std::string type, int w, int h, int rate, std::string delivery = "progressive",
                   std::string api = "") {
    VastMediaFile f;
    f.type = std::move(type);
    f.width = w;
    f.height = h;
    f.bitrate = rate;
    f.delivery = std::move(delivery);
    f.apiFramework = std::move(api);
    f.address = "http://127.0.0.1/m";
    return f;
}

TEST(MediaChoice, OrdersByTypeThenSizeThenBitRate) {
    struct Case {
        const char* name;
        std::vector<VastMediaFile> files;
        int sw, sh;
        std::vector<int> order;
        std::size_t rejected;
    };
    // In the size case 1920x1080 is 640 wider than the screen and 320x180 is 960 narrower, so
    // index 1 precedes index 0; comparing pixel areas would reverse them. In the rate case the cap
    // is the 4000 passed below: 2500 and 800 fit, 0 counts as unknown, then 5000 comes before
    // 6000.
    const Case cases[] = {
        {"video before a picture, whatever the size",
         {file("image/png", 1280, 720, 0), file("video/webm", 320, 180, 300)},
         1280,
         720,
         {1, 0},
         0},
        {"nearest size to the screen",
         {file("video/mp4", 320, 180, 500), file("video/mp4", 1920, 1080, 500),
          file("video/mp4", 1280, 720, 500)},
         1280,
         720,
         {2, 1, 0},
         0},
        {"same size: highest rate within the cap, then unknown, then the lowest above it",
         {file("video/mp4", 640, 360, 6000), file("video/mp4", 640, 360, 800),
          file("video/mp4", 640, 360, 0), file("video/mp4", 640, 360, 2500),
          file("video/mp4", 640, 360, 5000)},
         640,
         360,
         {3, 1, 2, 4, 0},
         0},
        {"WebM and MP4 alike, Ogg and QuickTime after them",
         {file("video/quicktime", 640, 360, 500), file("video/ogg", 640, 360, 500),
          file("video/webm", 640, 360, 500)},
         640,
         360,
         {2, 1, 0},
         0},
        {"streaming, interactive and unknown types never play",
         {file("video/mp4", 640, 360, 500, "streaming"),
          file("application/javascript", 640, 360, 0, "progressive", "VPAID"),
          file("video/mp4", 640, 360, 500, "progressive", "VPAID"),
          file("video/x-flv", 640, 360, 500), file("", 640, 360, 500),
          file("image/png", 640, 360, 0)},
         640,
         360,
         {5},
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaRanking r = rankMediaFiles(c.files, c.sw, c.sh, 4000);
        EXPECT_EQ(r.order, c.order);
        EXPECT_EQ(r.rejected.size(), c.rejected);
    }
}

}  // namespace
