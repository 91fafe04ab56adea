// Sound through OpenAL Soft's null and loopback devices: no sound card needed, and what the
// mixer produces can be measured.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/audio/SoundClip.h"
#include "platform/audio_openal/ClipDecoder.h"
#include "platform/audio_openal/OpenAlOutput.h"
#include "platform/core/Log.h"

namespace heist::test {
namespace {

// Before the first OpenAL call: never reach for a real sound card in a test.
const bool kNullDriver = [] { return setenv("ALSOFT_DRIVERS", "null", 1) == 0; }();

// A sine wave as interleaved samples, with the same value on every channel. The peak of 12000 is
// about 0.37 of full scale, which leaves headroom in the mix. At the default 440 Hz, one second
// holds a whole number of periods, so the clip loops without a click.
PcmData tone(float seconds, int channels = 1, int rate = 22050, float freq = 440) {
    PcmData p;
    p.channels = channels;
    p.sampleRate = rate;
    auto frames = static_cast<std::size_t>(seconds * static_cast<float>(rate));
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            p.samples.push_back(static_cast<std::int16_t>(
                12000 *
                std::sin(6.2831853f * freq * static_cast<float>(i) / static_cast<float>(rate))));
    return p;
}

// A scratch folder per process, removed with its contents after each test.
struct Files : ::testing::Test {
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("heist-al-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const char* name) { return (dir / name).string(); }
    void writeBytes(const std::string& p, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk when
        // the decoder opens the file.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::filesystem::path dir;
};

// Lowest byte first, as RIFF files store numbers, whatever the host's byte order: le32(16) gives
// 16, 0, 0, 0.
std::string le32(std::uint32_t v) {
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
std::string le16(std::uint16_t v) {
    return {char(v), char(v >> 8)};
}
// Builds a wave file around data. format is the WAVE code: 1 for PCM, 3 for float, 2 for ADPCM.
// Nothing checks that the arguments fit together, which lets the broken cases ask for odd
// combinations.
std::string wav(int format, int channels, int rate, int bits, const std::string& data) {
    std::string fmt = le16(static_cast<std::uint16_t>(format)) +
                      le16(static_cast<std::uint16_t>(channels)) +
                      le32(static_cast<std::uint32_t>(rate)) +
                      le32(static_cast<std::uint32_t>(rate * channels * bits / 8)) +
                      le16(static_cast<std::uint16_t>(channels * bits / 8)) +
                      le16(static_cast<std::uint16_t>(bits));
    // With 4 bytes of data the body is 4 + 8 + 16 + 8 + 4 = 40 bytes. The RIFF size below counts
    // exactly this, without its own 8-byte header.
    std::string body = "WAVE" + std::string("fmt ") + le32(16) + fmt + "data" +
                       le32(static_cast<std::uint32_t>(data.size())) + data;
    return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

TEST_F(Files, WavEncodingsDecodeToTheSameSamples) {
    float f = 0.5f;
    std::string flt(reinterpret_cast<const char*>(&f), 4);
    // All the encodings hold the same half-scale first sample: 16384 of 32768, 192 in 8-bit data
    // centred on 128, 0x400000 of 0x800000 in 24 bits, and 0.5 as a float. The stereo case repeats
    // it on the left channel, with silence on the right.
    struct Case {
        const char* name;
        std::string file;
        int channels;
        std::int16_t first;
    } cases[] = {
        {"16-bit", wav(1, 1, 8000, 16, le16(16384) + le16(0)), 1, 16384},
        {"8-bit", wav(1, 1, 8000, 8, std::string{char(192), char(128)}), 1, 16384},
        {"24-bit", wav(1, 1, 8000, 24, std::string{0, 0, 0x40, 0, 0, 0}), 1, 16384},
        {"float", wav(3, 1, 8000, 32, flt + flt), 1, 16383},
        {"stereo", wav(1, 2, 8000, 16, le16(16384) + le16(0) + le16(16384) + le16(0)), 2, 16384},
    };
    for (const auto& c : cases) {
        writeBytes(path("c.wav"), c.file);
        PcmData p;
        std::string error;
        ASSERT_TRUE(decodeClip(path("c.wav"), p, error)) << c.name << ": " << error;
        EXPECT_EQ(p.channels, c.channels) << c.name;
        EXPECT_EQ(p.sampleRate, 8000) << c.name;
        // Guards the index below, which would read past an empty vector.
        ASSERT_FALSE(p.samples.empty()) << c.name;
        // One step of tolerance, since scaling 0.5 by 32767 or by 32768 gives a slightly different
        // integer.
        EXPECT_NEAR(p.samples[0], c.first, 1) << c.name;
    }
}

TEST_F(Files, BrokenFilesAreRefusedWithTheFileNamed) {
    // Most cases break one thing and keep the rest well formed, so the message can be tied to its
    // cause. 'no data' has a correct RIFF size of 4 but no chunks, and the 24 zero bytes of
    // 'surround' are two full frames of six 16-bit channels.
    struct Case {
        const char* name;
        std::string bytes;
        const char* fault;
    } cases[] = {
        {"text", "hello there, not a sound", "not a RIFF/WAVE"},
        {"no data", "RIFF" + le32(4) + "WAVE", "no fmt or data"},
        {"adpcm", wav(2, 1, 8000, 4, "\x01\x02"), "unsupported encoding"},
        {"surround", wav(1, 6, 8000, 16, std::string(24, '\0')), "6 channels"},
        {"bad ogg", "OggS and then garbage", "Ogg Vorbis"},
    };
    for (const auto& c : cases) {
        // All cases share one name and extension, so the wave and Ogg faults have to be told apart
        // by the content.
        writeBytes(path("bad.snd"), c.bytes);
        PcmData p;
        std::string error;
        EXPECT_FALSE(decodeClip(path("bad.snd"), p, error)) << c.name;
        EXPECT_NE(error.find(path("bad.snd")), std::string::npos) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << c.name << ": " << error;
    }
    // A data chunk that claims more than the file holds plays what is there.
    std::string cut = wav(1, 1, 8000, 16, le16(1000) + le16(2000));
    // The file ends with a 4-byte data length and 4 bytes of samples, so the length starts 8 bytes
    // from the end. It now claims 1000000 bytes while two 16-bit samples remain.
    cut.replace(cut.size() - 8, 4, le32(1000000));
    writeBytes(path("cut.wav"), cut);
    PcmData p;
    std::string error;
    ASSERT_TRUE(decodeClip(path("cut.wav"), p, error)) << error;
    EXPECT_EQ(p.samples.size(), 2u);
}

TEST(NoSoundDevice, TheGameRunsSilentWithOneWarning) {
    LogCapture log;
    // A device name that cannot be opened must still give a usable output, so callers need no null
    // check.
    auto out = makeAudioOutput("no such sound device");
    ASSERT_TRUE(out);
    EXPECT_TRUE(dynamic_cast<SilentAudioOutput*>(out.get()));
    // Exactly one line, and an ASSERT because lines()[0] is read next.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.lines()[0].text.find("without sound"), std::string::npos);
    auto clip = makeClip("beep", 0.5f);
    int v = out->start(*clip, {});
    // The silent output still keeps track of voices, so game logic that waits for a sound to end
    // goes on working.
    EXPECT_TRUE(out->playing(v));
}

TEST(NullDevice, OpensAndPlays) {
    std::string error;
    auto out = OpenAlOutput::open(nullptr, error);
    // Where OpenAL cannot open a device the test is skipped, not failed.
    if (!out) GTEST_SKIP() << error;
    auto clip = makeClip("timer only", 0.2f);  // no file: keeps time silently
    int v = out->start(*clip, {});
    EXPECT_TRUE(out->playing(v));
    // 0.25 s is past the 0.2 s clip. No samples exist to run out, so the voice ends by the time
    // given to advance.
    out->advance(0.25f);
    EXPECT_FALSE(out->playing(v));
}

// An output that mixes when asked. Sound time moves with the frames a test renders, not with the
// wall clock, so results do not depend on how fast the machine is. Rendering therefore both
// measures and moves time on, and the order of the calls matters.
struct Loopback : Files {
    void SetUp() override {
        Files::SetUp();
        std::string error;
        out = OpenAlOutput::openLoopback(kRate, error);
        // Skipping in SetUp also keeps the test body from running, so the bodies may use out
        // without a check.
        if (!out) GTEST_SKIP() << error;
        writeWav(path("tone.wav"), tone(1.0f));
        clip.path = path("tone.wav");
        clip.name = "tone";
        clip.length = 1;
    }
    /// RMS of `seconds` of the mix, both channels.
    float loudness(float seconds) {
        // Two floats per frame: 0.2 s is 4410 frames and 8820 values. render is given the frame
        // count, hence the division by 2.
        std::vector<float> buf(static_cast<std::size_t>(seconds * kRate) * 2);
        out->render(buf.data(), static_cast<int>(buf.size() / 2));
        double s = 0;
        for (float x : buf) s += double(x) * x;
        return static_cast<float>(std::sqrt(s / static_cast<double>(buf.size())));
    }
    static constexpr int kRate = 22050;
    std::unique_ptr<OpenAlOutput> out;
    SoundClip clip;
};

TEST_F(Loopback, PositionalVoicesFallOffBetweenMinAndMaxDistance) {
    out->setListener({0, 0, 0}, identityQuat(), 1);
    VoiceParams p;
    p.spatialBlend = 1;
    p.minDistance = 2;
    p.maxDistance = 20;
    p.loop = true;
    // Loudness falls as minDistance over distance, held between the two limits: 2 / 8 is 0.25, 2 /
    // 20 is 0.1, and at 80 the distance counts as 20, so it stays at 0.1.
    struct Case {
        float distance;
        float ratio;  // expected loudness relative to the voice at 1 unit
    } cases[] = {{2, 1}, {8, 0.25f}, {20, 0.1f}, {80, 0.1f}};
    // Closer than minDistance, so this voice is at full gain and serves as the reference.
    p.position = {0, 0, 1};
    int v = out->start(clip, p);
    ASSERT_GE(v, 0);
    // Rendered and thrown away, so that the start of the voice does not colour the reference.
    loudness(0.05f);
    float full = loudness(0.2f);
    // Proves that the tone is heard at all, and keeps the ratios below from dividing by nearly
    // zero.
    ASSERT_GT(full, 0.05f);
    for (const auto& c : cases) {
        p.position = {0, 0, c.distance};
        out->update(v, p);
        loudness(0.05f);  // let the mixer's gain ramp settle
        EXPECT_NEAR(loudness(0.2f) / full, c.ratio, 0.03) << "at " << c.distance;
    }
}

TEST_F(Loopback, MasterVolumePauseAndStop) {
    VoiceParams p;
    p.loop = true;
    int v = out->start(clip, p);
    out->setListener({0, 0, 0}, identityQuat(), 1);
    loudness(0.05f);
    float full = loudness(0.1f);
    ASSERT_GT(full, 0.05f);
    // The listener's last argument is the master volume. Halving it halves the amplitude, and RMS
    // follows amplitude, so the ratio is 0.5.
    out->setListener({0, 0, 0}, identityQuat(), 0.5f);
    loudness(0.05f);
    EXPECT_NEAR(loudness(0.1f) / full, 0.5f, 0.05f);
    out->setSuspended(true);
    loudness(0.05f);
    EXPECT_LT(loudness(0.1f), 0.001f) << "a window in the background is silent";
    // Resumed before the voice is paused, so the silence measured next comes from the pause alone.
    out->setSuspended(false);
    out->setPaused(v, true);
    // A paused voice reports that it is not playing, yet it can be resumed; false here does not
    // mean the voice is finished.
    EXPECT_FALSE(out->playing(v));
    loudness(0.05f);
    EXPECT_LT(loudness(0.1f), 0.001f);
    out->setPaused(v, false);
    EXPECT_TRUE(out->playing(v));
    out->stop(v);
    EXPECT_FALSE(out->playing(v));
}

TEST_F(Loopback, OneShotsEndAfterTheirLengthOverPitchAndLoopsKeepGoing) {
    VoiceParams p;
    p.pitch = 2;
    int once = out->start(clip, p);
    p.pitch = 1;
    p.loop = true;
    int looped = out->start(clip, p);
    // At pitch 2, 0.4 s of output uses up 0.8 s of the 1 s clip, so the voice is still playing.
    loudness(0.4f);
    EXPECT_TRUE(out->playing(once));
    EXPECT_NEAR(out->position(once), 0.8f, 0.05f) << "twice the speed";
    loudness(0.2f);  // 0.6 s rendered: the 1 s clip at pitch 2 has ended
    // Passes on the same 0.6 s that the two renders produced, keeping the output's own time in
    // step with the mixer's.
    out->advance(0.6f);
    EXPECT_FALSE(out->playing(once));
    // 1.2 s rendered in all: the 1 s loop has started again and stands 0.2 s into its second pass.
    loudness(0.6f);
    EXPECT_TRUE(out->playing(looped));
    EXPECT_NEAR(out->position(looped), 0.2f, 0.05f) << "wrapped around";
}

TEST_F(Loopback, AnUnreadableClipWarnsOnceAndKeepsItsLength) {
    std::ofstream(path("junk.wav")) << "junk";
    // Name, path and length. The length is given by hand, as the file has no header to read one
    // from.
    SoundClip junk{"junk", path("junk.wav"), 0.3f};
    LogCapture log;
    int a = out->start(junk, {});
    // The second start of the same clip must not warn again, though it still gets a voice of its
    // own.
    int b = out->start(junk, {});
    EXPECT_EQ(log.count("junk.wav"), 1);
    EXPECT_TRUE(out->playing(a));
    EXPECT_TRUE(out->playing(b));
    // Past the stated 0.3 s. Without samples the voice lasts as long as the clip's length says,
    // and advance is what ends it.
    out->advance(0.35f);
    EXPECT_FALSE(out->playing(a));
}

}  // namespace
}  // namespace heist::test

namespace heist::test {
namespace {

// Mono noise for the occlusion test. A pure tone would not do there: with a single frequency, a
// filter that muffles looks the same as a plain drop in volume.
PcmData noise(float seconds, int rate) {
    PcmData p;
    p.channels = 1;
    p.sampleRate = rate;
    // A fixed start value gives the same samples on every run.
    std::uint32_t x = 12345;
    auto frames = static_cast<std::size_t>(seconds * static_cast<float>(rate));
    for (std::size_t i = 0; i < frames; ++i) {
        x = x * 1664525u + 1013904223u;  // a plain LCG: white noise, every frequency
        // Uses the upper 16 bits, because the low bits of such a generator repeat after short
        // periods. Shifted to -32768..32767 and divided by 3, the samples stay within about 10922
        // and leave headroom.
        p.samples.push_back(static_cast<std::int16_t>(static_cast<int>(x >> 16) - 32768) / 3);
    }
    return p;
}

// Plain sums that grow with the length of the measurement. Compare totals of equal duration, or
// use high / total, which does not depend on loudness.
struct Spectrum {
    double total = 0;  // energy of the signal
    double high = 0;   // energy of its first difference: weighted toward the high frequencies
};

// The mix over `seconds`, left channel.
Spectrum measure(OpenAlOutput& out, int rate, float seconds) {
    // Like loudness, this moves the mix forward, so a call whose result is dropped lets the mixer
    // settle.
    std::vector<float> buf(static_cast<std::size_t>(seconds * static_cast<float>(rate)) * 2);
    out.render(buf.data(), static_cast<int>(buf.size() / 2));
    Spectrum s;
    // Steps over the right channel. It starts at the second frame because the difference needs the
    // left sample before it, at i - 2.
    for (std::size_t i = 2; i < buf.size(); i += 2) {
        s.total += double(buf[i]) * buf[i];
        double d = double(buf[i]) - buf[i - 2];
        s.high += d * d;
    }
    return s;
}

TEST_F(Loopback, AWallBetweenSourceAndListenerCutsTheHighFrequencies) {
    // Both the filter for occlusion and the reverb need the effects extension; without it there
    // would be nothing to measure.
    if (!out->hasEffects()) GTEST_SKIP() << "this OpenAL has no effects extension";
    writeWav(path("noise.wav"), noise(1.0f, kRate));
    SoundClip n{"noise", path("noise.wav"), 1};
    out->setListener({0, 0, 0}, identityQuat(), 1);
    VoiceParams p;
    p.spatialBlend = 1;
    p.loop = true;
    p.position = {0, 0, 1};
    int v = out->start(n, p);
    ASSERT_GE(v, 0);
    // Drops the first 0.05 s, so that neither the start here nor the change of occlusion below is
    // part of a measured stretch.
    measure(*out, kRate, 0.05f);
    Spectrum clear = measure(*out, kRate, 0.3f);
    p.occlusion = 1;
    out->update(v, p);
    measure(*out, kRate, 0.05f);
    Spectrum walled = measure(*out, kRate, 0.3f);
    // clear.total divides the share of high frequencies below, so it must not be zero.
    ASSERT_GT(clear.total, 0);
    EXPECT_LT(walled.total, clear.total * 0.6) << "quieter behind the wall";
    // The share of high frequencies in what is left falls: the sound is muffled, not just
    // turned down.
    EXPECT_LT(walled.high / walled.total, 0.6 * (clear.high / clear.total));
}

TEST_F(Loopback, AReverberantRoomLeavesATailAfterASoundStops) {
    if (!out->hasEffects()) GTEST_SKIP() << "this OpenAL has no effects extension";
    // Plays the tone for 0.2 s, stops it, and returns the energy of the 0.3 s that follow. The
    // voice is gone by then, so whatever is left comes from the room.
    auto tailAfterClick = [&](bool reverb) {
        AudioEnvironment env;
        env.reverb = reverb;
        env.preset = ReverbPreset::Vault;
        // Set before the voice starts, so the whole sound is played in the chosen room.
        out->setEnvironment(env);
        out->setListener({0, 0, 0}, identityQuat(), 1);
        VoiceParams p;
        p.spatialBlend = 1;
        p.position = {0, 0, 2};
        int v = out->start(clip, p);
        measure(*out, kRate, 0.2f);
        out->stop(v);
        return measure(*out, kRate, 0.3f).total;
    };
    // The dry run goes first, when no earlier reverb can leak into its near-zero limit.
    const double dry = tailAfterClick(false);
    measure(*out, kRate, 2.0f);  // let any tail die away
    const double wet = tailAfterClick(true);
    EXPECT_LT(dry, 1e-6) << "a dry mix stops with the sound";
    EXPECT_GT(wet, 1e-3) << "a stone room rings on";
}

TEST_F(Files, OggVorbisClipsDecodeWithTheirChannelsRateAndLength) {
    const std::string data = HEIST_AUDIO_TEST_DATA;
    // Mono and stereo at two different rates, so that a decoder which assumed one layout or rate
    // would fail on the other.
    struct Case {
        const char* file;
        int channels, rate;
        float seconds;
    } cases[] = {{"tone_mono.ogg", 1, 22050, 0.5f}, {"tone_stereo.ogg", 2, 44100, 0.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        PcmData pcm;
        std::string error;
        ASSERT_TRUE(decodeClip(data + "/" + c.file, pcm, error)) << error;
        EXPECT_EQ(pcm.channels, c.channels);
        EXPECT_EQ(pcm.sampleRate, c.rate);
        EXPECT_NEAR(pcm.seconds(), c.seconds, 0.01);
        // The probe has to agree with the decoded length, because voices are timed by the clip's
        // length and not by counting samples.
        EXPECT_NEAR(probeClipLength(data + "/" + c.file), c.seconds, 0.01);
        // Channels, rate and length would also be right for a buffer of zeros; the peak shows that
        // sound was decoded.
        int peak = 0;
        for (std::int16_t x : pcm.samples) peak = std::max(peak, std::abs(int(x)));
        EXPECT_GT(peak, 2000) << "the tone (an eighth of full scale), not silence";
    }
    // A file cut short is reported, never played as garbage.
    std::ifstream in(data + "/tone_mono.ogg", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first 200 bytes keep the start of the Ogg stream, so the file is still taken for Ogg and
    // has to fail in decoding.
    writeBytes(path("cut.ogg"), bytes.substr(0, 200));
    PcmData pcm;
    std::string error;
    EXPECT_FALSE(decodeClip(path("cut.ogg"), pcm, error));
    EXPECT_NE(error.find("cut.ogg"), std::string::npos) << error;
}

}  // namespace
}  // namespace heist::test
