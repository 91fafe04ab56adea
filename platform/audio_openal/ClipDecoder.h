#pragma once
// Decoding of sound files into 16-bit PCM: WAV (PCM 8, 16, 24 or 32 bit, or 32-bit float) and
// Ogg Vorbis, mono or stereo.
#include <cstdint>
#include <string>
#include <vector>

namespace heist {

struct PcmData {
    int channels = 0;                   ///< 1 or 2
    int sampleRate = 0;                 ///< frames per second
    std::vector<std::int16_t> samples;  ///< interleaved
    float seconds() const {
        return channels > 0 && sampleRate > 0
                   ? static_cast<float>(samples.size()) / static_cast<float>(channels * sampleRate)
                   : 0.f;
    }
    /// The same sound averaged to one channel (positional sources must be mono).
    PcmData toMono() const;
};

/// Decodes a file by its content (RIFF/WAVE or OggS). On failure returns false and sets
/// `error` to a message naming the file and the fault.
bool decodeClip(const std::string& path, PcmData& out, std::string& error);

/// Writes 16-bit PCM as a WAV file (placeholder sounds, tests). False when it cannot write.
bool writeWav(const std::string& path, const PcmData& pcm);

}  // namespace heist
