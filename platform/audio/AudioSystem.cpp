/*
 * Keeps the voices on an output in step with the sources and the camera. Sources are entered with
 * track, and endUpdate then runs the frame in a fixed order: the output's clock, the music duck,
 * occlusion and refresh of the tracked sources, the listener, and last the room sound. One-shots
 * go straight to the output and are not tracked. The silent output keeps its voices in a list
 * whose indices are the voice ids.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <sstream>

#include "platform/audio/SoundSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace heist {

// ---- Silent output ----

int SilentAudioOutput::start(const SoundClip& clip, const VoiceParams& p) {
    Voice v{clip.length, p.pitch > 0 ? p.pitch : 1.f, 0.f, p.loop, true, false};
    // Slots of ended voices are reused, so an id stands for its voice only until that voice ends.
    for (std::size_t i = 0; i < voices_.size(); ++i)
        if (!voices_[i].live) {
            voices_[i] = v;
            return static_cast<int>(i);
        }
    voices_.push_back(v);
    return static_cast<int>(voices_.size() - 1);
}

void SilentAudioOutput::update(int voice, const VoiceParams& p) {
    if (voice >= 0 && voice < static_cast<int>(voices_.size())) {
        voices_[voice].pitch = p.pitch > 0 ? p.pitch : 1.f;
        voices_[voice].loop = p.loop;
    }
}

void SilentAudioOutput::stop(int voice) {
    if (voice >= 0 && voice < static_cast<int>(voices_.size())) voices_[voice].live = false;
}

void SilentAudioOutput::setPaused(int voice, bool paused) {
    if (voice >= 0 && voice < static_cast<int>(voices_.size())) voices_[voice].paused = paused;
}

bool SilentAudioOutput::playing(int voice) const {
    return voice >= 0 && voice < static_cast<int>(voices_.size()) && voices_[voice].live &&
           !voices_[voice].paused;
}

float SilentAudioOutput::position(int voice) const {
    return (voice >= 0 && voice < static_cast<int>(voices_.size())) ? voices_[voice].t : 0.f;
}

void SilentAudioOutput::advance(float dt) {
    for (auto& v : voices_) {
        if (!v.live || v.paused) continue;
        v.t += dt * v.pitch;
        if (v.t >= v.length) {
            // fmod carries the overshoot into the next round: a 2 s loop that reaches 2.2 s goes
            // on at 0.2 s. A clip of length 0 ends even when looping, as fmod by 0 gives NaN.
            if (v.loop && v.length > 0)
                v.t = std::fmod(v.t, v.length);
            else
                v.live = false;
        }
    }
}

// ---- Service ----

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioOutput> output)
    : engine_(engine),
      output_(output ? std::move(output) : std::make_unique<SilentAudioOutput>()) {}

AudioSystem* AudioSystem::of(Engine& engine) {
    return engine.service<AudioSystem>();
}

void AudioSystem::setMasterVolume(float v) {
    // The output gets the new value at the next endUpdate, through setListener.
    master_ = std::clamp(v, 0.f, 1.f);
    std::ostringstream os;
    os << "master volume " << master_;
    Log::trace(os.str());
}

void AudioSystem::playClipAtPoint(const ClipRef& clip, const Vec3& position, float volume) {
    if (!clip) return;
    VoiceParams p;
    p.volume = std::clamp(volume, 0.f, 1.f);
    p.spatialBlend = 1;
    p.position = position;
    // The id is not kept, so nothing here updates the voice later: it stays at this position with
    // the default mixGain of 1.
    output_->start(*clip, p);
    std::ostringstream os;
    os << "plays '" << clip->name << "' at (" << position.x << ", " << position.y << ", "
       << position.z << ")";
    Log::trace(os.str());
}

void AudioSystem::track(SoundSource* source) {
    // A source already in the list is not added again; a second entry would advance its occlusion
    // fade twice a frame.
    for (auto& r : tracked_)
        if (r.get() == source) return;
    tracked_.emplace_back(source);
}

void AudioSystem::updateOcclusion(SoundSource& s, const Vec3& listener, float realDelta) {
    const bool positional = s.spatialBlend >= 0.5f && s.occludable;
    if (!positional || !occlusionTest_) {
        s.occludedNow_ = false;
    } else if (engine_.time().realTime >= s.nextOcclusionTest_) {
        // Until the next test is due, occludedNow_ keeps its last answer while the fade below goes
        // on every frame.
        s.nextOcclusionTest_ = engine_.time().realTime + occlusionInterval;
        s.occludedNow_ = occlusionTest_(listener, s.object().position(), &s.object());
    }
    const float target = s.occludedNow_ ? 1.f : 0.f;
    // With the default fade a 0.03 s frame moves occlusion by 0.2; a fade of 0 switches at once.
    const float step = occlusionFade > 0 ? realDelta / occlusionFade : 1.f;
    s.occlusion_ = s.occlusion_ < target ? std::min(target, s.occlusion_ + step)
                                         : std::max(target, s.occlusion_ - step);
}

AudioEnvironment AudioSystem::pickEnvironment(const Vec3& listener) const {
    const ReverbZone* best = nullptr;
    float bestVolume = 0;
    for (const ReverbZone* z : ReverbZone::allRunning()) {
        // The zone list is shared by all engines, so zones of other engines are skipped.
        if (&z->engine() != &engine_ || !z->contains(listener)) continue;
        const float v = z->volume();
        // The smallest zone around the listener wins, so a closet inside a hall is heard as the
        // closet; of equal ones the first in the list stays.
        if (!best || v < bestVolume) {
            best = z;
            bestVolume = v;
        }
    }
    AudioEnvironment env;
    if (best) {
        env.reverb = true;
        env.preset = best->preset;
        env.wet = std::clamp(best->wet, 0.f, 1.f);
    }
    return env;
}

void AudioSystem::endUpdate() {
    const Time& t = engine_.time();
    const float realDelta = static_cast<float>(t.realTime - lastReal_);
    output_->advance(realDelta);
    lastReal_ = t.realTime;
    SceneObject* cam = engine_.mainCamera();
    const Vec3 listener = cam ? cam->position() : Vec3(0);

    bool voicePlaying = false;
    for (const auto& r : tracked_)
        if (SoundSource* s = r.get(); s && s->group == AudioGroup::Voice && s->isPlaying())
            voicePlaying = true;
    // Moved before the sources are refreshed, so gains read from the mix below are this frame's.
    mix_.advance(voicePlaying, realDelta);

    std::erase_if(tracked_, [&](const Ref<SoundSource>& r) {
        SoundSource* s = r.get();
        // Sources that are gone or have no voice leave the list; the rest get their occlusion
        // first, so refreshVoice can use the new value.
        if (!s || s->voice() < 0) return true;
        updateOcclusion(*s, listener, realDelta);
        s->refreshVoice();
        return false;
    });
    output_->setListener(listener, cam ? cam->rotation() : identityQuat(), master_);
    AudioEnvironment env = pickEnvironment(listener);
    if (env.reverb != environment_.reverb || env.preset != environment_.preset ||
        env.wet != environment_.wet) {
        environment_ = env;
        output_->setEnvironment(env);
        Log::trace(
            env.reverb
                ? "room sound " +
                      std::string(
                          EnumNames<ReverbPreset>::names()[static_cast<std::size_t>(env.preset)]
                              .first)
                : std::string("room sound dry"));
    }
}

int AudioSystem::addClipListener(ClipStarted listener) {
    // Ids count up and are not reused, so an old id cannot remove a newer listener.
    const int id = nextClipListener_++;
    clipListeners_.emplace_back(id, std::move(listener));
    return id;
}

void AudioSystem::removeClipListener(int id) {
    std::erase_if(clipListeners_, [id](const auto& l) { return l.first == id; });
}

void AudioSystem::clipStarted(const SoundSource& source, const SoundClip& clip) {
    for (const auto& [id, listener] : clipListeners_) listener(source, clip);
}

Vec3 AudioSystem::listenerPosition() const {
    const SceneObject* cam = engine_.mainCamera();
    return cam ? cam->position() : Vec3(0);
}

}  // namespace heist
