#pragma once
// Decoding ad creatives: pictures (PNG, JPEG, GIF through stb_image) and videos (WebM, MP4,
// Ogg through Debian's FFmpeg libraries), always from bytes in memory.
//
// FFmpeg reads only the bytes it is handed: the demuxers are limited to the container formats
// ads use, and any attempt of a container to open a further file or address is refused. A
// video proves itself playable by decoding its first picture; its sound track, when asked
// for, is decoded whole to 16-bit stereo PCM.
//
// VideoStream plays a decoded video: a thread decodes pictures a few frames ahead, and the
// main loop takes the picture due at its playhead.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace heist {

class PixelImage;

struct DecodedImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  ///< top row first
};

/// Largest picture side accepted from an ad, pixels.
inline constexpr int kMaxCreativeSide = 4096;

/// Decodes a picture; false with `error` set for anything stb_image cannot read or a picture
/// larger than kMaxCreativeSide on a side.
bool decodeImage(const std::string& bytes, DecodedImage& out, std::string& error);

struct PcmSound {
    int sampleRate = 44100;
    int channels = 2;
    std::vector<std::int16_t> samples;  ///< interleaved
    double seconds() const {
        return samples.empty() ? 0.0
                               : static_cast<double>(samples.size()) / (sampleRate * channels);
    }
};

struct VideoInfo {
    int width = 0, height = 0;  ///< of the pictures as decoded
    double duration = 0;        ///< seconds
    bool hasSound = false;
    PcmSound sound;  ///< filled when asked for and the video has a sound track
};

/// Opens a video and decodes its first picture (and, with `withSound`, its whole sound track).
/// False with `error` set when it is not a video the client can play.
bool probeVideo(const std::string& bytes, bool withSound, VideoInfo& out, std::string& error);

/// Writes 16-bit PCM as a WAV file (to a temporary name, then renamed into place).
bool writeWavFile(const std::string& path, const PcmSound& sound);

class VideoStream {
public:
    /// Starts decoding `bytes` on a thread of its own, scaled to fit within maxWidth x
    /// maxHeight (never enlarged). Null with `error` set when the video does not open.
    static std::unique_ptr<VideoStream> start(std::shared_ptr<const std::string> bytes,
                                              int maxWidth, int maxHeight, std::string& error);
    ~VideoStream();
    VideoStream(const VideoStream&) = delete;
    VideoStream& operator=(const VideoStream&) = delete;

    /// Puts the picture due at `seconds` (the latest one whose time has come) into `image`;
    /// true when the image changed. Main loop.
    bool present(double seconds, PixelImage& image);
    /// True once every picture has been decoded and handed out, or decoding failed.
    bool finished();
    /// What stopped decoding early; empty when nothing did.
    std::string error();
    /// Blocks until the picture due at `seconds` has been decoded, the look-ahead is full, or
    /// decoding has ended (tests and tools; the game never waits).
    void waitDecoded(double seconds);

private:
    struct Frame {
        double pts = 0;
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgba;
    };
    VideoStream() = default;
    void run(int maxWidth, int maxHeight);

    std::shared_ptr<const std::string> bytes_;
    std::mutex mutex_;
    std::condition_variable space_, decoded_;
    std::deque<Frame> queue_;
    std::vector<std::vector<std::uint8_t>> spare_;
    bool stop_ = false, eof_ = false, frontShown_ = false;
    std::string error_;
    std::thread thread_;
};

}  // namespace heist
