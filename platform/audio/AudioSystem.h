#pragma once
// The audio service: voices on an output (OpenAL in windowed runs, a silent clock-driven one
// headless), the listener and its master volume, one-shots at a position.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioMix.h"
#include "platform/audio/ReverbZone.h"
#include "platform/audio/SoundClip.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Services.h"

namespace heist {

class Engine;
class SoundSource;

/// Parameters of one playing voice, refreshed every frame from its source.
struct VoiceParams {
    float volume = 1;  ///< already multiplied by the source's mute and volume
    float pitch = 1;
    bool loop = false;
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;
    Vec3 position{0, 0, 0};
    /// The mix's gain for the voice's group (group volume, ducking), applied on top of
    /// `volume`.
    float mixGain = 1;
    /// 0 heard directly .. 1 behind a wall: quieter and muffled (high frequencies cut).
    float occlusion = 0;
};

/// What actually makes sound. Times are real seconds.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    /// Starts `clip`; returns a voice id >= 0, or -1 when it cannot play.
    virtual int start(const SoundClip& clip, const VoiceParams& p) = 0;
    virtual void update(int voice, const VoiceParams& p) = 0;
    virtual void stop(int voice) = 0;
    virtual void setPaused(int voice, bool paused) = 0;
    virtual bool playing(int voice) const = 0;
    virtual float position(int voice) const = 0;
    virtual void setListener(const Vec3& pos, const Quat& rot, float masterVolume) = 0;
    /// Advances by `realDelta` seconds (the silent output uses it as its clock).
    virtual void advance(float realDelta) = 0;
    /// The room sound around the listener (reverb), when the output can make it.
    virtual void setEnvironment(const AudioEnvironment& /*env*/) {}
};

/// The silent output: voices end after their clip's length (divided by pitch) of real time.
class SilentAudioOutput final : public AudioOutput {
public:
    int start(const SoundClip& clip, const VoiceParams& p) override;
    void update(int voice, const VoiceParams& p) override;
    void stop(int voice) override;
    void setPaused(int voice, bool paused) override;
    bool playing(int voice) const override;
    float position(int voice) const override;
    void setListener(const Vec3&, const Quat&, float) override {}
    void advance(float realDelta) override;

private:
    struct Voice {
        float length = 0, pitch = 1, t = 0;
        bool loop = false, live = false, paused = false;
    };
    std::vector<Voice> voices_;
};

class AudioSystem final : public EngineService {
public:
    explicit AudioSystem(Engine& engine, std::unique_ptr<AudioOutput> output = nullptr);

    /// Listener master volume, 0..1.
    float masterVolume() const { return master_; }
    void setMasterVolume(float v);
    /// Plays `clip` once at a world position (a temporary positional voice).
    void playClipAtPoint(const ClipRef& clip, const Vec3& position, float volume = 1);

    AudioOutput& output() { return *output_; }

    /// Group volumes and the ducking of music under voice.
    AudioMix& mix() { return mix_; }
    const AudioMix& mix() const { return mix_; }

    /// Whether a wall stands between the listener and a positional source: true blocks. The
    /// game installs one on the physics world; without one nothing is occluded.
    using OcclusionTest =
        std::function<bool(const Vec3& listener, const Vec3& source, const SceneObject* emitter)>;
    void setOcclusionTest(OcclusionTest test) { occlusionTest_ = std::move(test); }
    /// Seconds between two occlusion tests of one source, and the time a source takes to fade
    /// into or out of occlusion.
    float occlusionInterval = 0.1f;
    float occlusionFade = 0.15f;

    /// The environment picked at the last frame.
    const AudioEnvironment& environment() const { return environment_; }
    void setOutput(std::unique_ptr<AudioOutput> out) { output_ = std::move(out); }

    void endUpdate() override;
    /// Keeps a playing source's voice in step with it (position, volume) each frame.
    void track(SoundSource* source);

    /// Told whenever a source starts a clip, by play() or as a one-shot (subtitles follow the
    /// spoken lines this way). Listeners must not add or remove listeners while called.
    using ClipStarted = std::function<void(const SoundSource& source, const SoundClip& clip)>;
    /// Returns an id for removeClipListener.
    int addClipListener(ClipStarted listener);
    void removeClipListener(int id);
    /// Called by SoundSource when it starts `clip`.
    void clipStarted(const SoundSource& source, const SoundClip& clip);

    /// Where the listener is: the main camera, else the origin.
    Vec3 listenerPosition() const;

    /// The audio service of the current engine, or null.
    static AudioSystem* of(Engine& engine);

private:
    Engine& engine_;
    std::unique_ptr<AudioOutput> output_;
    float master_ = 1;
    void updateOcclusion(SoundSource& s, const Vec3& listener, float realDelta);
    AudioEnvironment pickEnvironment(const Vec3& listener) const;

    std::vector<Ref<SoundSource>> tracked_;
    double lastReal_ = 0;
    AudioMix mix_;
    OcclusionTest occlusionTest_;
    AudioEnvironment environment_;
    std::vector<std::pair<int, ClipStarted>> clipListeners_;
    int nextClipListener_ = 1;
};

}  // namespace heist
