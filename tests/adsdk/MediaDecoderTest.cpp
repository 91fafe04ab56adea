// Creatives decode from memory: the house trailer (VP8 and Vorbis) and poster, and bytes that
// are not a creative, including containers that would make the decoder open something else.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/adsdk/MediaDecoder.h"
#include "platform/render/PixelImage.h"
#include "tests/adsdk/AdTestSupport.h"

using namespace heist;
using heist::test::housePosterPath;
using heist::test::houseTrailerPath;

namespace {

// Runs the decoder on whole files held in memory: a probe that reads a video's facts and sound, a
// picture decoder, and a stream that yields pictures by time. `readAll` supplies the bytes and
// returns an empty string when the file can't be opened. Bad input has to come back as false with
// an error text.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(MediaDecoder, TheHouseTrailerDecodesWithItsSound) {
    std::string bytes = readAll(houseTrailerPath());
    ASSERT_FALSE(bytes.empty());
    VideoInfo info;
    std::string error;
    ASSERT_TRUE(probeVideo(bytes, true, info, error)) << error;
    EXPECT_EQ(info.width, 480);
    EXPECT_EQ(info.height, 270);
    EXPECT_NEAR(info.duration, 8.0, 0.1);
    EXPECT_TRUE(info.hasSound);
    EXPECT_EQ(info.sound.channels, 2);
    EXPECT_NEAR(info.sound.seconds(), 8.0, 0.2);
    VideoInfo silent;
    // The second argument asks for the sound: with false the probe still succeeds but leaves the
    // samples empty.
    ASSERT_TRUE(probeVideo(bytes, false, silent, error));
    EXPECT_TRUE(silent.sound.samples.empty());
}

TEST(MediaDecoder, PicturesDecodeToRgba) {
    DecodedImage img;
    std::string error;
    ASSERT_TRUE(decodeImage(readAll(housePosterPath()), img, error)) << error;
    EXPECT_EQ(img.width, 640);
    EXPECT_EQ(img.height, 360);
    EXPECT_EQ(img.rgba.size(), 640u * 360u * 4u);
}

TEST(MediaDecoder, WhatIsNotACreativeFailsWithAReason) {
    std::string trailer = readAll(houseTrailerPath());
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"text", "this is not a video at all"},
        {"truncated", trailer.substr(0, 600)},
        {"damaged",
         [&] {
             std::string b = trailer;
             // Flips bits in every seventh byte from offset 200 on, so the start of the container
             // stays intact and the damage is met further in.
             for (std::size_t i = 200; i < b.size(); i += 7) b[i] = static_cast<char>(b[i] ^ 0x5a);
             return b;
         }()},
        {"a playlist naming a local file",
         "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nfile:///etc/passwd\n#EXT-X-ENDLIST\n"},
        {"a concat list", "ffconcat version 1.0\nfile /etc/passwd\n"},
        {"a picture", readAll(housePosterPath())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoInfo info;
        std::string error;
        EXPECT_FALSE(probeVideo(c.bytes, true, info, error));
        EXPECT_FALSE(error.empty());
    }
    DecodedImage img;
    std::string error;
    EXPECT_FALSE(decodeImage("GIF89a broken", img, error));
    EXPECT_FALSE(decodeImage(trailer, img, error));
}

TEST(MediaDecoder, AStreamHandsOutPicturesAsTheirTimeComes) {
    auto bytes = std::make_shared<const std::string>(readAll(houseTrailerPath()));
    std::string error;
    auto stream = VideoStream::start(bytes, 240, 240, error);
    ASSERT_TRUE(stream) << error;
    auto image = PixelImage::create("decoder-test");
    // Decoding runs apart from the caller, so wait until the picture for time 0 is ready;
    // otherwise `present` could find nothing to hand out.
    stream->waitDecoded(0);
    EXPECT_TRUE(stream->present(0, *image));
    // Scaled to fit 240 x 240, keeping the aspect.
    EXPECT_EQ(image->width(), 240);
    // 480x270 scaled to a width of 240 gives a height of 135; the expected 134 is the even number
    // below it.
    EXPECT_EQ(image->height(), 134);
    std::uint64_t v = image->version();
    EXPECT_FALSE(stream->present(0, *image)) << "the same picture is not handed out twice";
    for (double t = 0.5; t <= 8.5; t += 0.5) {
        stream->waitDecoded(t);
        stream->present(t, *image);
    }
    // The loop presents at 17 times, 0.5 to 8.5 seconds; more than 10 new versions shows that the
    // pictures really advance.
    EXPECT_GT(image->version(), v + 10);
    // Drains what is left at a time past the 8 second end. The bound of 1000 turns a stream that
    // never finishes into a failure, not a hang.
    for (int i = 0; i < 1000 && !stream->finished(); ++i) {
        stream->waitDecoded(9);
        stream->present(9, *image);
    }
    EXPECT_TRUE(stream->finished());
    EXPECT_EQ(stream->error(), "");
}

}  // namespace
