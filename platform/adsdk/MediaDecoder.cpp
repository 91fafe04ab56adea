/*
 * Decodes creatives held in memory: pictures through stb_image, videos through FFmpeg.
 * probeVideo() proves that a video yields at least one picture and extracts its sound as PCM,
 * which writeWavFile() can store. VideoStream then decodes the same kind of bytes again for
 * playback: its thread fills a short queue of RGBA pictures, and present() takes the due one by
 * the caller's clock. Demuxer and CodecCtx serve both paths and own their FFmpeg objects, while
 * mutex_ guards the state shared between decoder and player.
 */
#include "platform/adsdk/MediaDecoder.h"

#include <stb_image.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/render/PixelImage.h"

namespace heist {

namespace {

constexpr int kQueueDepth = 4;            // pictures decoded ahead of the playhead
// At 48000 Hz in stereo this allows 180 * 48000 * 2 = 17,280,000 samples.
constexpr double kMaxSoundSeconds = 180;  // longer sound tracks are cut

std::string averr(int rc) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(rc, buf, sizeof buf);
    return buf;
}

// A read cursor over borrowed bytes. pos never passes size, which keeps the subtraction in
// readPacket() from wrapping.
struct MemoryInput {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0, pos = 0;
};

int readPacket(void* opaque, std::uint8_t* buf, int n) {
    auto* in = static_cast<MemoryInput*>(opaque);
    std::size_t left = in->size - in->pos;
    // FFmpeg expects AVERROR_EOF at the end of the data, not a count of 0.
    if (left == 0) return AVERROR_EOF;
    std::size_t k = std::min(left, static_cast<std::size_t>(n));
    std::memcpy(buf, in->data + in->pos, k);
    in->pos += k;
    return static_cast<int>(k);
}

// Moves the cursor, or only reports the total size for AVSEEK_SIZE. In a 1000-byte input, SEEK_END
// with -100 lands on 900. Position 1000 itself is allowed and makes the next read report the end;
// anything outside 0 to 1000 returns -1 and leaves the cursor alone.
std::int64_t seekPacket(void* opaque, std::int64_t offset, int whence) {
    auto* in = static_cast<MemoryInput*>(opaque);
    if (whence == AVSEEK_SIZE) return static_cast<std::int64_t>(in->size);
    // AVSEEK_FORCE is a flag mixed into whence, so it must go before the comparisons.
    whence &= ~AVSEEK_FORCE;
    std::int64_t base = whence == SEEK_SET   ? 0
                        : whence == SEEK_CUR ? static_cast<std::int64_t>(in->pos)
                        : whence == SEEK_END ? static_cast<std::int64_t>(in->size)
                                             : -1;
    if (base < 0) return -1;
    std::int64_t p = base + offset;
    if (p < 0 || p > static_cast<std::int64_t>(in->size)) return -1;
    in->pos = static_cast<std::size_t>(p);
    return p;
}

/// FFmpeg's own log stays quiet: a creative that does not decode is reported by the client,
/// once, with the reason.
void quietFfmpeg() {
    // The log level is global to the process, and open() can run on several stream threads at
    // once.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

int refuseIoOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);  // a container that points at other files or addresses is not followed
}

/// A demuxer over bytes in memory; owns every FFmpeg object it makes.
class Demuxer {
public:
    // The format context goes first because it still refers to io_. With custom I/O, closing it
    // does not free io_, so the buffer and the context are freed here.
    ~Demuxer() {
        if (fmt_) avformat_close_input(&fmt_);
        if (io_) {
            av_freep(&io_->buffer);
            avio_context_free(&io_);
        }
    }
    // Opens the container and reads its stream details. The bytes are not copied: the caller must
    // keep them alive and unchanged as long as the Demuxer. After a failure the destructor still
    // frees whatever was made.
    bool open(const std::string& bytes, std::string& error) {
        quietFfmpeg();
        in_.data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        in_.size = bytes.size();
        auto* buf = static_cast<unsigned char*>(av_malloc(32768));
        if (!buf) return fail("out of memory", error);
        // From here on the buffer belongs to io_. FFmpeg may replace it with another one, which is
        // why the destructor frees io_->buffer and not this pointer.
        io_ = avio_alloc_context(buf, 32768, 0, &in_, readPacket, nullptr, seekPacket);
        if (!io_) {
            av_free(buf);
            return fail("out of memory", error);
        }
        fmt_ = avformat_alloc_context();
        if (!fmt_) return fail("out of memory", error);
        fmt_->pb = io_;
        fmt_->flags |= AVFMT_FLAG_CUSTOM_IO;
        // Limits probing to these demuxers, so any other format fails in avformat_open_input().
        // The lists are duplicated with av_strdup() because FFmpeg frees them with the context.
        fmt_->format_whitelist = av_strdup("matroska,webm,mov,mp4,m4a,3gp,3g2,mj2,ogg");
        fmt_->protocol_whitelist = av_strdup("none");
        fmt_->io_open = refuseIoOpen;
        int rc = avformat_open_input(&fmt_, nullptr, nullptr, nullptr);
        if (rc < 0) {
            fmt_ = nullptr;  // freed by FFmpeg on failure
            return fail("not a video container the client reads (" + averr(rc) + ")", error);
        }
        rc = avformat_find_stream_info(fmt_, nullptr);
        if (rc < 0) return fail("unreadable streams (" + averr(rc) + ")", error);
        return true;
    }
    AVFormatContext* fmt() const { return fmt_; }

private:
    static bool fail(std::string why, std::string& error) {
        error = std::move(why);
        return false;
    }
    MemoryInput in_;
    AVIOContext* io_ = nullptr;
    AVFormatContext* fmt_ = nullptr;
};

// Owns one decoder. A failed open() may leave ctx allocated; the destructor frees it then too, and
// accepts null.
struct CodecCtx {
    AVCodecContext* ctx = nullptr;
    ~CodecCtx() { avcodec_free_context(&ctx); }
    bool open(AVStream* st, std::string& error) {
        const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
        if (!codec) {
            error = std::string("no decoder for ") + avcodec_get_name(st->codecpar->codec_id);
            return false;
        }
        ctx = avcodec_alloc_context3(codec);
        if (!ctx || avcodec_parameters_to_context(ctx, st->codecpar) < 0) {
            error = "cannot set up the decoder";
            return false;
        }
        // One thread keeps decoding on the caller's thread and avoids the extra delay of frame
        // threading.
        ctx->thread_count = 1;
        int rc = avcodec_open2(ctx, codec, nullptr);
        if (rc < 0) {
            error = "the decoder does not open (" + averr(rc) + ")";
            return false;
        }
        return true;
    }
};

struct AvPacket {
    AVPacket* p = av_packet_alloc();
    ~AvPacket() { av_packet_free(&p); }
};
struct AvFrame {
    AVFrame* f = av_frame_alloc();
    ~AvFrame() { av_frame_free(&f); }
};

// Shrinks a size to fit the limits, keeping its proportions and never enlarging it. Each side is
// rounded down to an even number of at least 2: 1920x1080 within 960x960 scales by 0.5 to 960x540,
// and 853x480 with ample room becomes 852x480.
void fitWithin(int w, int h, int maxW, int maxH, int& outW, int& outH) {
    double s = std::min({1.0, static_cast<double>(maxW) / w, static_cast<double>(maxH) / h});
    outW = std::max(2, static_cast<int>(w * s) & ~1);
    outH = std::max(2, static_cast<int>(h * s) & ~1);
}

/// Converts a decoded picture to RGBA at outW x outH.
bool toRgba(SwsContext*& sws, const AVFrame* f, int outW, int outH,
            std::vector<std::uint8_t>& out) {
    // Reuses the scaler while sizes and format stay the same and replaces it when they change, so
    // the caller must keep the returned pointer and free it at the end.
    sws =
        sws_getCachedContext(sws, f->width, f->height, static_cast<AVPixelFormat>(f->format), outW,
                             outH, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) return false;
    out.resize(static_cast<std::size_t>(outW) * outH * 4);
    std::uint8_t* dst[4] = {out.data(), nullptr, nullptr, nullptr};
    int stride[4] = {outW * 4, 0, 0, 0};
    return sws_scale(sws, f->data, f->linesize, 0, f->height, dst, stride) == outH;
}

}  // namespace

bool decodeImage(const std::string& bytes, DecodedImage& out, std::string& error) {
    int w = 0, h = 0, n = 0;
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        error = "empty picture";
        return false;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int len = static_cast<int>(bytes.size());
    // Reads only the header, so an oversized picture is refused before memory for its pixels is
    // allocated.
    if (!stbi_info_from_memory(data, len, &w, &h, &n)) {
        const char* why = stbi_failure_reason();
        error = std::string("not a picture the client reads (") + (why ? why : "unknown") + ")";
        return false;
    }
    if (w < 1 || h < 1 || w > kMaxCreativeSide || h > kMaxCreativeSide) {
        error =
            "picture of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is too large";
        return false;
    }
    // The final 4 forces RGBA whatever the file holds; n still receives the file's own channel
    // count.
    stbi_uc* px = stbi_load_from_memory(data, len, &w, &h, &n, 4);
    if (!px) {
        const char* why = stbi_failure_reason();
        error = std::string("the picture does not decode (") + (why ? why : "unknown") + ")";
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(px, px + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(px);
    return true;
}

// Checks that a video can be played and collects its sound in one pass over the packets. Video
// decoding stops at the first picture; sound is read to the end. Trouble with the sound track only
// makes the video silent, while a missing or undecodable picture fails the probe.
bool probeVideo(const std::string& bytes, bool withSound, VideoInfo& out, std::string& error) {
    Demuxer dm;
    if (!dm.open(bytes, error)) return false;
    AVFormatContext* fmt = dm.fmt();
    int vs = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (vs < 0) {
        error = "no video stream";
        return false;
    }
    AVStream* vst = fmt->streams[vs];
    if (vst->codecpar->width < 1 || vst->codecpar->height < 1 ||
        vst->codecpar->width > kMaxCreativeSide || vst->codecpar->height > kMaxCreativeSide) {
        error = "video pictures of " + std::to_string(vst->codecpar->width) + "x" +
                std::to_string(vst->codecpar->height) + " pixels";
        return false;
    }
    CodecCtx video;
    if (!video.open(vst, error)) return false;
    // Passing vs as the related stream makes FFmpeg prefer sound that belongs to the chosen video.
    int as = withSound ? av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, vs, nullptr, 0) : -1;
    CodecCtx audio;
    SwrContext* swr = nullptr;
    if (as >= 0) {
        std::string audioError;
        if (audio.open(fmt->streams[as], audioError)) {
            AVChannelLayout stereo;
            av_channel_layout_default(&stereo, 2);
            if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, out.sound.sampleRate,
                                    &audio.ctx->ch_layout, audio.ctx->sample_fmt,
                                    audio.ctx->sample_rate, 0, nullptr) < 0 ||
                swr_init(swr) < 0) {
                swr_free(&swr);
                as = -1;
            }
        } else {
            as = -1;  // a sound track that does not decode leaves a silent video
        }
    }
    out.hasSound = as >= 0;
    AvPacket pkt;
    AvFrame frame;
    bool gotPicture = false;
    std::string decodeError;
    const std::size_t maxSamples =
        static_cast<std::size_t>(kMaxSoundSeconds * out.sound.sampleRate * out.sound.channels);
    // Appends one frame as 16-bit stereo. The buffer grows by the upper bound swr gives, then
    // shrinks to what was really written. Counts are per channel, hence the factor 2: 1024
    // converted samples add 2048 values. Null drains what the resampler still holds.
    auto takeSound = [&](const AVFrame* f) {
        int room = swr_get_out_samples(swr, f ? f->nb_samples : 0);
        if (room <= 0) return;
        std::size_t at = out.sound.samples.size();
        if (at >= maxSamples) return;
        out.sound.samples.resize(at + static_cast<std::size_t>(room) * 2);
        auto* dst = reinterpret_cast<std::uint8_t*>(out.sound.samples.data() + at);
        int got = swr_convert(swr, &dst, room,
                              f ? const_cast<const std::uint8_t**>(f->extended_data) : nullptr,
                              f ? f->nb_samples : 0);
        out.sound.samples.resize(at + static_cast<std::size_t>(std::max(got, 0)) * 2);
    };
    // Takes every frame that is ready, so the decoder has room for the next packet.
    auto drain = [&](AVCodecContext* c, bool isVideo) {
        while (avcodec_receive_frame(c, frame.f) == 0) {
            if (isVideo)
                gotPicture = true;
            else
                takeSound(frame.f);
            av_frame_unref(frame.f);
        }
    };
    while (av_read_frame(fmt, pkt.p) >= 0) {
        bool isVideo = pkt.p->stream_index == vs;
        // No packet has stream index -1, so this stays false once the sound has been given up.
        bool isAudio = pkt.p->stream_index == as;
        if (isVideo && !gotPicture) {
            int rc = avcodec_send_packet(video.ctx, pkt.p);
            if (rc < 0 && rc != AVERROR(EAGAIN)) decodeError = averr(rc);
            drain(video.ctx, true);
        } else if (isAudio) {
            if (avcodec_send_packet(audio.ctx, pkt.p) >= 0) drain(audio.ctx, false);
        }
        av_packet_unref(pkt.p);
        // Without sound, one picture settles the question and the rest need not be read.
        if (gotPicture && as < 0) break;
    }
    if (!gotPicture) {
        // A null packet flushes the decoder. A very short video may give its first picture only
        // now, because decoders can hold frames back for reordering.
        avcodec_send_packet(video.ctx, nullptr);
        drain(video.ctx, true);
    }
    // Order matters: the decoder's last frames must enter the resampler before the resampler
    // itself is drained.
    if (as >= 0) {
        avcodec_send_packet(audio.ctx, nullptr);
        drain(audio.ctx, false);
        takeSound(nullptr);
    }
    swr_free(&swr);
    if (!gotPicture) {
        error = "the video does not decode" + (decodeError.empty() ? "" : " (" + decodeError + ")");
        return false;
    }
    out.width = vst->codecpar->width;
    out.height = vst->codecpar->height;
    // The container's duration counts in units of AV_TIME_BASE, so 15,000,000 is 15 s. The
    // fallback uses the stream's own time base: 1,350,000 ticks of 1/90000 s is also 15 s. If
    // neither is known, out.duration is left as it was.
    if (fmt->duration > 0)
        out.duration = static_cast<double>(fmt->duration) / AV_TIME_BASE;
    else if (vst->duration > 0)
        out.duration = static_cast<double>(vst->duration) * av_q2d(vst->time_base);
    if (out.sound.samples.empty()) out.hasSound = false;
    return true;
}

// Writes 16-bit PCM under a ".part" name and renames it once closed, so the final path does not
// show a file still being written. Bytes are put out one by one, which gives little endian on any
// host.
bool writeWavFile(const std::string& path, const PcmSound& s) {
    std::string tmp = path + ".part";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](std::uint32_t v) {
        unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [&](std::uint16_t v) {
        unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    // Two bytes per sample, counting each channel's samples: 1000 values make 2000 data bytes, a
    // RIFF size of 2036 (the 44-byte header less its first 8 bytes, plus the data) and a file of
    // 2044 bytes.
    std::uint32_t data = static_cast<std::uint32_t>(s.samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + data);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(s.channels));
    u32(static_cast<std::uint32_t>(s.sampleRate));
    u32(static_cast<std::uint32_t>(s.sampleRate * s.channels * 2));
    u16(static_cast<std::uint16_t>(s.channels * 2));
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(data);
    for (std::int16_t v : s.samples) u16(static_cast<std::uint16_t>(v));  // little endian
    bool ok = std::fflush(f) == 0;
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) std::filesystem::rename(tmp, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

// ---- VideoStream ---------------------------------------------------------------------------

std::unique_ptr<VideoStream> VideoStream::start(std::shared_ptr<const std::string> bytes,
                                                int maxWidth, int maxHeight, std::string& error) {
    if (!bytes || bytes->empty()) {
        error = "no video";
        return nullptr;
    }
    std::unique_ptr<VideoStream> s(new VideoStream());
    s->bytes_ = std::move(bytes);
    // The thread works on the raw pointer, which stays valid because the destructor joins it.
    // bytes_ is set before the thread starts, as run() reads it without the lock.
    s->thread_ = std::thread([p = s.get(), maxWidth, maxHeight] { p->run(maxWidth, maxHeight); });
    return s;
}

VideoStream::~VideoStream() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock so that the decoder cannot miss it between testing its condition and
        // going to sleep in emit().
        stop_ = true;
    }
    space_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// The decoder thread: opens the bytes, then reads packets and queues converted pictures until the
// input ends or stop_ is set. Setup failures end through finish(), which records the reason and
// sets eof_ so that waitDecoded() does not block forever.
void VideoStream::run(int maxWidth, int maxHeight) {
    std::string error;
    Demuxer dm;
    auto finish = [&](std::string why) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            error_ = std::move(why);
            eof_ = true;
        }
        decoded_.notify_all();
    };
    if (!dm.open(*bytes_, error)) return finish(error);
    int vs = av_find_best_stream(dm.fmt(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (vs < 0) return finish("no video stream");
    AVStream* st = dm.fmt()->streams[vs];
    CodecCtx video;
    if (!video.open(st, error)) return finish(error);
    const double tb = av_q2d(st->time_base);
    // Subtracted from each timestamp so that the first picture falls near 0 even when the file's
    // clock starts later.
    const std::int64_t start = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
    SwsContext* sws = nullptr;
    AvPacket pkt;
    AvFrame frame;
    bool flushed = false;
    double lastPts = -1;
    // Queues the current frame and returns false only when the stream is stopping. Conversion runs
    // outside the lock so present() is not held up by it, and a frame that cannot be converted is
    // skipped. The room found stays free meanwhile, since only this thread adds to the queue.
    auto emit = [&]() -> bool {
        // Waits for room, then converts the picture into a spare buffer.
        std::vector<std::uint8_t> buf;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            space_.wait(lock,
                        [&] { return stop_ || static_cast<int>(queue_.size()) < kQueueDepth; });
            if (stop_) return false;
            // Reusing a returned buffer saves an allocation per picture; toRgba() resizes it as
            // needed.
            if (!spare_.empty()) {
                buf.swap(spare_.back());
                spare_.pop_back();
            }
        }
        int w = 0, h = 0;
        fitWithin(frame.f->width, frame.f->height, maxWidth, maxHeight, w, h);
        if (!toRgba(sws, frame.f, w, h, buf)) return true;
        std::int64_t ts = frame.f->best_effort_timestamp;
        double pts =
            ts == AV_NOPTS_VALUE ? lastPts + 1.0 / 25 : static_cast<double>(ts - start) * tb;
        // Times must not go backwards: present() and waitDecoded() treat the queue as sorted by
        // pts.
        if (pts < lastPts) pts = lastPts;
        lastPts = pts;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(VideoStream::Frame{pts, w, h, std::move(buf)});
        }
        decoded_.notify_all();
        return true;
    };
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) break;
        }
        int rc = flushed ? AVERROR_EOF : av_read_frame(dm.fmt(), pkt.p);
        // Any read error counts as the end of the input. The decoder is flushed once, and later
        // rounds only collect what it still holds.
        if (rc < 0) {
            if (!flushed) {
                avcodec_send_packet(video.ctx, nullptr);
                flushed = true;
            }
        } else if (pkt.p->stream_index == vs) {
            avcodec_send_packet(video.ctx, pkt.p);
        }
        if (rc >= 0) av_packet_unref(pkt.p);
        bool any = false;
        while (avcodec_receive_frame(video.ctx, frame.f) == 0) {
            any = true;
            bool go = emit();
            av_frame_unref(frame.f);
            if (!go) break;
        }
        // Before the flush, a round without pictures is normal, as a packet may give none; after
        // it, such a round means the decoder is empty.
        if (flushed && !any) break;
    }
    sws_freeContext(sws);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        eof_ = true;
    }
    decoded_.notify_all();
}

// Brings the image up to the given time and returns whether it changed. With pictures at 0, 0.04,
// 0.08 and 0.12 and a time of 0.09, the first two are dropped and 0.08 is shown. The shown picture
// stays at the front until its successor is due, and frontShown_ keeps it from being swapped in
// twice.
bool VideoStream::present(double seconds, PixelImage& image) {
    std::lock_guard<std::mutex> lock(mutex_);
    bool freed = false;
    // Drop pictures whose successor is already due: the playhead has passed them.
    while (queue_.size() >= 2 && queue_[1].pts <= seconds) {
        spare_.push_back(std::move(queue_.front().rgba));
        queue_.pop_front();
        frontShown_ = false;
        freed = true;
    }
    bool changed = false;
    if (!queue_.empty() && !frontShown_ && queue_.front().pts <= seconds) {
        // The picture moves into the image; the frame keeps the image's old buffer, which goes
        // back to the decoder once the frame is dropped.
        Frame& f = queue_.front();
        changed = image.swapIn(f.width, f.height, f.rgba);
        frontShown_ = true;
    }
    // Only a removed picture makes room, so the decoder is not woken for a mere swap.
    if (freed) space_.notify_all();
    return changed;
}

bool VideoStream::finished() {
    std::lock_guard<std::mutex> lock(mutex_);
    return eof_ && queue_.size() <= 1 && frontShown_;
}

// Blocks until a picture at or past the given time is queued, the input has ended or the queue is
// full. The last case prevents a deadlock: a decoder facing a full queue waits for present(),
// which the blocked caller could not reach.
void VideoStream::waitDecoded(double seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    decoded_.wait(lock, [&] {
        return eof_ || static_cast<int>(queue_.size()) >= kQueueDepth ||
               (!queue_.empty() && queue_.back().pts >= seconds);
    });
}

std::string VideoStream::error() {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

}  // namespace heist
