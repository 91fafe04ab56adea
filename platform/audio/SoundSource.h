#pragma once
// SoundSource: a positional or flat emitter of one clip at a time, plus one-shots.
// Playback runs in real time (a paused game keeps its music). Headless, starting a clip is
// traced as a player would hear it.
#include <cstdint>
#include <string>

#include "platform/audio/AudioMix.h"
#include "platform/audio/SoundClip.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class AudioSystem;

class SoundSource : public ScriptComponent {
public:
    ClipRef clip;
    float volume = 1;  ///< 0..1
    float pitch = 1;   ///< playback speed factor
    bool loop = false;
    bool playOnCreate = true;  ///< starts playing when it starts running
    bool mute = false;
    float spatialBlend = 0;   ///< 0 flat (2D) .. 1 fully positional (3D)
    float minDistance = 1;    ///< world units: full volume up to here
    float maxDistance = 500;  ///< world units: roll-off stops here
    /// Mix group: its volume and ducking apply on top of `volume`.
    AudioGroup group = AudioGroup::Effects;
    /// Positional sources behind a wall sound muffled (set false for sounds that should not,
    /// such as the player's own).
    bool occludable = true;

    void play();
    void stop();
    void pause();
    /// Plays `c` once over whatever is playing, at volume x `volumeScale`.
    void playOneShot(const ClipRef& c, float volumeScale = 1);
    bool isPlaying() const;
    /// Seconds into the current clip.
    float playbackTime() const;

    void setVolume(float v);
    void setClip(ClipRef c) { clip = std::move(c); }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    static void reflect(TypeBuilder<SoundSource>& t);

    int voice() const { return voice_; }
    /// Pushes volume, pitch and position to the playing voice (the audio service calls it).
    void refreshVoice();

    /// 0 heard directly .. 1 fully behind a wall (kept by the audio service).
    float occlusion() const { return occlusion_; }

private:
    friend class AudioSystem;
    AudioSystem* audio() const;
    float occlusion_ = 0;
    bool occludedNow_ = false;
    double nextOcclusionTest_ = 0;
    int voice_ = -1;
    bool paused_ = false;
    std::uint64_t trackedBy_ = 0;  // serial of the audio service whose list holds it, or 0
};

}  // namespace heist
