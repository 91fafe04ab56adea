/*
 * Reads a whole sound file into memory and turns it into interleaved 16-bit samples, and writes
 * such samples back out as WAV. decodeClip looks at the first four bytes: OggS goes to decodeOgg,
 * and everything else, an empty file included, goes to decodeWav, which rejects what is not
 * RIFF/WAVE. The two decoders return only a short fault text, and decodeClip puts the file's path
 * in front of it. Both fill the output only after their checks have passed, so a failed decode
 * leaves the caller's PcmData as it was.
 */
#include "platform/audio_openal/ClipDecoder.h"

// stb_vorbis.h carries its implementation unless told otherwise; libstb already holds it.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace heist {

namespace {

// Assembles the value from the lowest byte up, so neither alignment nor the host's byte order
// matters: the bytes 44 AC 00 00 give 44100.
std::uint32_t u32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

bool decodeWav(const std::vector<std::uint8_t>& d, PcmData& out, std::string& fault) {
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 ||
        std::memcmp(d.data() + 8, "WAVE", 4) != 0) {
        fault = "not a RIFF/WAVE file";
        return false;
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    // Eight bytes, an id and a size, must remain for another chunk, which also keeps the
    // subtraction below from going under zero. The walk goes on to the end of the file, so fmt and
    // data may come in either order.
    for (std::size_t at = 12; at + 8 <= d.size();) {
        std::uint32_t size = u32(d.data() + at + 4);
        std::size_t body = at + 8;
        // A chunk claiming more bytes than the file has is cut to what is there (truncated
        // recordings are common); everything is bounds-checked against the real size.
        std::size_t avail = std::min<std::size_t>(size, d.size() - body);
        if (std::memcmp(d.data() + at, "fmt ", 4) == 0) {
            if (avail < 16) {
                fault = "its fmt chunk is too short";
                return false;
            }
            format = u16(d.data() + body);
            channels = u16(d.data() + body + 2);
            rate = static_cast<int>(u32(d.data() + body + 4));
            bits = u16(d.data() + body + 14);
            // The sub-format takes bytes 24 and 25 of the chunk, hence the 26. A shorter
            // extensible chunk keeps 0xFFFE and is turned down below as an unsupported encoding.
            if (format == 0xFFFE && avail >= 26)
                format = u16(d.data() + body + 24);  // extensible: sub-format
        } else if (std::memcmp(d.data() + at, "data", 4) == 0) {
            data = d.data() + body;
            dataSize = avail;
        }
        at = body + avail + (size & 1);
    }
    // Channels is still 0 when no fmt chunk was found, so this one test covers both missing
    // chunks.
    if (!data || channels == 0) {
        fault = "it has no fmt or data chunk";
        return false;
    }
    if (channels < 1 || channels > 2) {
        fault = std::to_string(channels) + " channels (only mono and stereo are supported)";
        return false;
    }
    // A rate of 2^31 or more turns negative in the cast to int and is caught by the first half of
    // the test.
    if (rate <= 0 || rate > 384000) {
        fault = "a sample rate of " + std::to_string(rate);
        return false;
    }
    bool pcm = format == 1, flt = format == 3;
    if (!(pcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !(flt && bits == 32)) {
        fault = "an unsupported encoding (format " + std::to_string(format) + ", " +
                std::to_string(bits) + " bits; use PCM or 32-bit float)";
        return false;
    }
    std::size_t bytes = static_cast<std::size_t>(bits / 8);
    std::size_t n = dataSize / bytes;
    // Drops a half frame at the end: 10 bytes of 16-bit stereo hold 5 samples, of which 4 are kept
    // as 2 whole frames.
    n -= n % static_cast<std::size_t>(channels);
    out.channels = channels;
    out.sampleRate = rate;
    out.samples.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = data + i * bytes;
        // Each encoding is brought to the 16-bit range. Floats scale by 32767, with NaN and
        // infinity read as 0. 8-bit WAV is unsigned around 128, so 255 becomes 32512 and 0 becomes
        // -32768. Samples of 24 and 32 bits keep their top 16 bits, and the arithmetic shift keeps
        // the sign.
        std::int32_t v = 0;
        if (flt) {
            float f;
            std::memcpy(&f, p, 4);
            v = static_cast<std::int32_t>(
                std::lround(std::clamp(std::isfinite(f) ? f : 0.f, -1.f, 1.f) * 32767.f));
        } else if (bits == 8)
            v = (static_cast<int>(p[0]) - 128) << 8;
        else if (bits == 16)
            v = static_cast<std::int16_t>(u16(p));
        else if (bits == 24)
            v = static_cast<std::int32_t>(
                    static_cast<std::uint32_t>(p[0] << 8 | p[1] << 16 | p[2] << 24)) >>
                16;
        else
            v = static_cast<std::int32_t>(u32(p)) >> 16;
        out.samples[i] = static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
    }
    return true;
}

bool decodeOgg(const std::vector<std::uint8_t>& d, PcmData& out, std::string& fault) {
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    int frames =
        stb_vorbis_decode_memory(d.data(), static_cast<int>(d.size()), &channels, &rate, &pcm);
    if (frames < 0 || !pcm) {
        fault = "its Ogg Vorbis stream cannot be decoded";
        return false;
    }
    if (channels < 1 || channels > 2) {
        std::free(pcm);
        fault = std::to_string(channels) + " channels (only mono and stereo are supported)";
        return false;
    }
    out.channels = channels;
    out.sampleRate = rate;
    // The frame count is per channel, so 1000 stereo frames copy 2000 samples. The library
    // allocated the block with malloc, so it is released with free once copied, and also when the
    // channel count is refused.
    out.samples.assign(pcm,
                       pcm + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    std::free(pcm);
    return true;
}

}  // namespace

PcmData PcmData::toMono() const {
    if (channels != 2) return *this;
    PcmData m;
    m.channels = 1;
    m.sampleRate = sampleRate;
    m.samples.resize(samples.size() / 2);
    // The sum is made in int because two samples can exceed 16 bits: 30000 and 20000 add up to
    // 50000 and average to 25000.
    for (std::size_t i = 0; i < m.samples.size(); ++i)
        m.samples[i] =
            static_cast<std::int16_t>((static_cast<int>(samples[2 * i]) + samples[2 * i + 1]) / 2);
    return m;
}

bool decodeClip(const std::string& path, PcmData& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "sound " + path + " cannot be opened";
        return false;
    }
    std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
    std::string fault;
    bool ok = false;
    if (d.size() >= 4 && std::memcmp(d.data(), "OggS", 4) == 0)
        ok = decodeOgg(d, out, fault);
    else
        ok = decodeWav(d, out, fault);
    if (!ok) error = "sound " + path + " not played: " + fault;
    return ok;
}

bool writeWav(const std::string& path, const PcmData& pcm) {
    std::ofstream o(path, std::ios::binary);
    if (!o) return false;
    auto w32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) o.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto w16 = [&](std::uint16_t v) {
        o.put(static_cast<char>(v & 0xFF));
        o.put(static_cast<char>(v >> 8));
    };
    auto dataBytes = static_cast<std::uint32_t>(pcm.samples.size() * 2);
    o.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36. Three mono samples are 6 bytes, so the field says 42 and the file
    // has 50. The data size is always even, so no padding byte follows.
    w32(36 + dataBytes);
    o.write("WAVEfmt ", 8);
    w32(16);
    w16(1);
    w16(static_cast<std::uint16_t>(pcm.channels));
    w32(static_cast<std::uint32_t>(pcm.sampleRate));
    w32(static_cast<std::uint32_t>(pcm.sampleRate * pcm.channels * 2));
    w16(static_cast<std::uint16_t>(pcm.channels * 2));
    w16(16);
    o.write("data", 4);
    w32(dataBytes);
    for (std::int16_t s : pcm.samples) w16(static_cast<std::uint16_t>(s));
    // A failed write stays recorded in the stream's state, so one test here stands for the writes
    // above.
    return static_cast<bool>(o);
}

}  // namespace heist
