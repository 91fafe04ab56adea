#pragma once
// OpenAlOutput: the audio model's voices played through OpenAL Soft.
//
// Flat voices (spatial blend below 0.5) play as they are, at the listener; positional ones
// play mono at their world position with inverse-distance roll-off clamped between the
// voice's min distance (full volume up to it) and max distance (no further fall-off past it).
// Clips without a readable file keep their length on a silent clock, so game logic that waits
// for a sound to end behaves as it does headless.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/audio_openal/ClipDecoder.h"
#include "platform/audio_openal/OpenAlEffects.h"

typedef struct ALCdevice_struct ALCdevice;
typedef struct ALCcontext_struct ALCcontext;

namespace heist {

class OpenAlOutput final : public AudioOutput {
public:
    /// Opens a playback device (null: the system default). Null with `error` set when none
    /// opens.
    static std::unique_ptr<OpenAlOutput> open(const char* deviceName, std::string& error);
    /// Opens a loopback device that renders stereo float samples on request (tests, capture).
    static std::unique_ptr<OpenAlOutput> openLoopback(int sampleRate, std::string& error);
    ~OpenAlOutput() override;
    OpenAlOutput(const OpenAlOutput&) = delete;
    OpenAlOutput& operator=(const OpenAlOutput&) = delete;

    int start(const SoundClip& clip, const VoiceParams& p) override;
    void update(int voice, const VoiceParams& p) override;
    void stop(int voice) override;
    void setPaused(int voice, bool paused) override;
    bool playing(int voice) const override;
    float position(int voice) const override;
    void setListener(const Vec3& pos, const Quat& rot, float masterVolume) override;
    void advance(float realDelta) override;
    void setEnvironment(const AudioEnvironment& env) override;
    /// Whether the device has the effects extension (reverb, occlusion filters).
    bool hasEffects() const { return effects_.available(); }

    /// Silences everything while the window is in the background, keeping voices where they are.
    void setSuspended(bool on);
    /// Loopback only: renders `frames` stereo frames (interleaved floats) of the current mix.
    void render(float* interleaved, int frames);
    /// Voices holding an OpenAL source.
    int liveSources() const;
    /// Most voices that play at once; further starts are refused (-1).
    static constexpr int kMaxSources = 64;

private:
    OpenAlOutput() = default;
    struct Buffer {
        unsigned original = 0;  // as decoded
        unsigned mono = 0;      // for positional voices
        float seconds = 0;
    };
    struct Voice {
        unsigned source = 0;  // 0: a silent-clock voice
        int silent = -1;      // id on silent_
        bool positional = false;
        bool paused = false;
        float occlusion = 0;
    };
    const Buffer* buffer(const SoundClip& clip);
    void apply(unsigned source, const VoiceParams& p, bool positional);
    bool makeCurrent() const;

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    bool loopback_ = false;
    bool suspended_ = false;
    float master_ = 1;
    std::map<std::string, Buffer> buffers_;  // by file path; a failed file holds zeros
    std::map<int, Voice> voices_;
    std::vector<unsigned> freeSources_;
    int nextId_ = 0;
    SilentAudioOutput silent_;
    OpenAlEffects effects_;
};

/// The output for a windowed run: OpenAL on the default device, or, when no device opens,
/// the silent output after one warning in the log.
std::unique_ptr<AudioOutput> makeAudioOutput(const char* deviceName = nullptr);

}  // namespace heist
